# The Windows test build: test programs and the simulated machine, with the posix
# thread model that GoogleTest needs (std::mutex). The shipped binaries are a
# sub-build of their own with the win32 thread model (shipped_subbuild.cmake).
set(MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)

# CTest and test discovery start Windows programs through Wine, in a prefix of this build tree.
get_filename_component(WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run ABSOLUTE)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN} --prefix ${WINE_PREFIX})
