# The 64-bit Windows test build, declared by the Windows test build as its
# sub-build: this same source tree with cmake/mingw-x86_64.cmake, in
# build/<preset>/x64, with its own bin/ and its own 64-bit Wine prefix. Its
# suites load bin/CARDSHEL64.dll of this build, where it lies beside the 32-bit
# formatter and the stand-in CARDHUB.DLL as it would be installed, so it is
# built after them. CTest runs its tests with this build's.
include(ExternalProject)
set(CARDWELL_WINDOWS64_DIR ${CMAKE_BINARY_DIR}/x64)
ExternalProject_Add(windows64_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CARDWELL_WINDOWS64_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS shipped_build shipped64_build cardhub_standin
)

# The sub-build's tests, named x64/... (cmake/test_discovery.cmake), in this
# build's CTest run.
set(tests ${CMAKE_BINARY_DIR}/windows64_tests.cmake)
file(WRITE ${tests} "subdirs(\"${CARDWELL_WINDOWS64_DIR}\")\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${tests})

# The 64-bit prefix's server starts with this build's (target wine_server).
add_custom_command(TARGET wine_server POST_BUILD
    COMMAND ${CMAKE_COMMAND} --build ${CARDWELL_WINDOWS64_DIR} --target wine_server
    VERBATIM)
