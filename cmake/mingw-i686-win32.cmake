# The shipped Windows binaries. The win32 thread model keeps the static
# runtime's imports to what Windows 2000 has: the posix one brings
# GetTickCount64 (Vista) and the vectored exception handler calls (XP).
set(MINGW_PROCESSOR i686)
set(MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
