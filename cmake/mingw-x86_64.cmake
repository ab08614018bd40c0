# The 64-bit Windows test build: the shell extension's suites for 64-bit
# Explorer and the simulated machine they need, with the posix thread model
# that GoogleTest needs, under a 64-bit Wine prefix.
set(MINGW_PROCESSOR x86_64)
set(MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wine_emulator.cmake)
