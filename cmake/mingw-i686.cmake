# The Windows test build: test programs and the simulated machine, with the posix
# thread model that GoogleTest needs (std::mutex). The shipped binaries are a
# sub-build of their own with the win32 thread model (shipped_subbuild.cmake).
set(MINGW_PROCESSOR i686)
set(MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wine_emulator.cmake)
