# The shipped build, declared by the Windows test build as its sub-build: this
# same source tree with the win32 thread model (cmake/mingw-i686-win32.cmake),
# in build/<preset>/shipped. Its binaries land in bin/ beside the test
# programs, which depend on the target shipped_build.
include(ExternalProject)
ExternalProject_Add(shipped_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/shipped
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686-win32.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCARDWELL_SHIPPED_BUILD=ON
        -DCARDWELL_BIN_DIR=${CARDWELL_BIN_DIR}
    # The sub-build decides itself what is out of date.
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
)
