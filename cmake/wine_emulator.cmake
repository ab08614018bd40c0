# The test builds' toolchains: CTest and test discovery start Windows programs
# through the Wine runner, in a prefix of the build tree, 64-bit for x86-64
# programs (such a prefix runs 32-bit programs too). WINE_RUN_OPTIONS is what
# the runner takes before its prefix for this build's programs.
get_filename_component(WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run ABSOLUTE)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(WINE_RUN_OPTIONS)
if(MINGW_PROCESSOR STREQUAL "x86_64")
    set(WINE_RUN_OPTIONS --win64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN} ${WINE_RUN_OPTIONS} --prefix ${WINE_PREFIX})
