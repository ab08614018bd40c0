# Windows test programs run under Wine, through tools/wine/run (the emulator
# that cmake/wine_emulator.cmake sets for the test builds' toolchains): the
# prefix, the server and the exit guard.

# Any Windows program run through the runner makes the prefix if it is missing
# and starts the wineserver if it is not running: Wine's own cmd will do.
set(wine_start ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit)

# The build makes the Wine prefix that its test programs run in, so that no
# test discovery spends its time limit on it. Delete the folder to remake it.
add_custom_command(
    OUTPUT ${WINE_PREFIX}/system.reg
    COMMAND ${wine_start}
    COMMENT "Making the Wine prefix ${WINE_PREFIX}"
    VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${WINE_PREFIX}/system.reg)

# Starts the wineserver ahead of CTest, whose test discovery gives each program
# only a few seconds: cmake --build --preset windows --target wine_server
add_custom_target(wine_server COMMAND ${wine_start} DEPENDS ${WINE_PREFIX}/system.reg VERBATIM)

# Every test program waits at exit for the threads it has started to finish
# starting, which Wine needs (tools/wine/thread_start_guard.cpp).
target_sources(gtest INTERFACE ${PROJECT_SOURCE_DIR}/tools/wine/thread_start_guard.cpp)
target_link_libraries(gtest INTERFACE win32)

# A test program whose runs leave the prefix changed for others (a run in
# another UI language rewrites the user's locale settings) runs in a prefix of
# its own, made on first use and thrown away with the build tree.
function(cardwell_own_wine_prefix target name)
    set_property(TARGET ${target}
        PROPERTY CROSSCOMPILING_EMULATOR ${WINE_RUN} ${WINE_RUN_OPTIONS} --prefix ${CMAKE_BINARY_DIR}/wine/${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ui_locales.cmake)
