# The Windows build's shipped binaries come from a sub-build of this same
# source tree with the win32 thread model (cmake/mingw-i686-win32.cmake); they
# land in bin/ beside the test programs, which depend on the target `shipped`.
include(ExternalProject)
ExternalProject_Add(shipped
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/shipped
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686-win32.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCARDWELL_SHIPPED_ONLY=ON
        -DCARDWELL_BIN_DIR=${CARDWELL_BIN_DIR}
    # The sub-build decides itself what is out of date.
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
)
