# The distribution folder, build/<preset>/dist: the files a user installs,
# gathered by the Windows test build after its shipped sub-builds. bin/ keeps
# the test programs, the shipped binaries they test and the test stand-in
# CARDHUB.DLL; dist/ holds the formatter, its help, our CARDHUB.DLL,
# CARDSHEL.dll, CARDSHEL64.dll and CARDLINK.dll, the binaries without their
# debugging sections, and the setup program that installer/ makes of them.
find_program(CARDWELL_STRIP64 x86_64-w64-mingw32-strip REQUIRED)
set(CARDWELL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_target(distribution ALL
    COMMAND ${CMAKE_COMMAND}
            -DLIST=${CMAKE_BINARY_DIR}/shipped/shipped_files.txt
            -DLIST64=${CMAKE_BINARY_DIR}/shipped64/shipped_files.txt
            -DHELP=${CARDWELL_BIN_DIR}/Cardwell.chm
            -DSTRIP=${CMAKE_STRIP}
            -DSTRIP64=${CARDWELL_STRIP64}
            -DDEST=${CARDWELL_DIST_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/fill_distribution.cmake
    COMMENT "Filling the distribution folder"
    VERBATIM
)
add_dependencies(distribution shipped_build shipped64_build help_en-US)
