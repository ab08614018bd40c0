# The distribution folder, build/<preset>/dist: the files a user installs,
# gathered by the Windows test build after its shipped sub-build. bin/ keeps
# the test programs, the shipped binaries they test and the test stand-in
# CARDHUB.DLL; dist/ holds the formatter, its help, our CARDHUB.DLL,
# CARDSHEL.dll and CARDLINK.dll, and nothing else.
set(CARDWELL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_target(distribution ALL
    COMMAND ${CMAKE_COMMAND}
            -DLIST=${CMAKE_BINARY_DIR}/shipped/shipped_files.txt
            -DHELP=${CARDWELL_BIN_DIR}/Cardwell.chm
            -DDEST=${CARDWELL_DIST_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/fill_distribution.cmake
    COMMENT "Filling the distribution folder"
    VERBATIM
)
add_dependencies(distribution shipped_build help_en-US)
