# The shipped builds, declared by the Windows test build as its sub-builds:
# this same source tree with the win32 thread model, in build/<preset>/shipped
# (cmake/mingw-i686-win32.cmake: the deliverables) and build/<preset>/shipped64
# (cmake/mingw-x86_64-win32.cmake: the shell extension for 64-bit Explorer).
# Their binaries land in bin/ beside the test programs, which depend on the
# target shipped_build; the 64-bit test build runs after shipped64_build.
include(ExternalProject)

# cardwell_shipped_subbuild(<target> <folder> <toolchain file>)
function(cardwell_shipped_subbuild target folder toolchain)
    ExternalProject_Add(${target}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/${folder}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DCARDWELL_SHIPPED_BUILD=ON
            -DCARDWELL_BIN_DIR=${CARDWELL_BIN_DIR}
        # The sub-build decides itself what is out of date.
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
    )
endfunction()

cardwell_shipped_subbuild(shipped_build shipped mingw-i686-win32.cmake)
cardwell_shipped_subbuild(shipped64_build shipped64 mingw-x86_64-win32.cmake)
