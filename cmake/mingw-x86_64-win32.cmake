# The 64-bit shipped binary, the shell extension for 64-bit Explorer: the win32
# thread model keeps the static runtime's imports to what the first 64-bit
# Windows (XP x64) has, as for the 32-bit binaries.
set(MINGW_PROCESSOR x86_64)
set(MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
