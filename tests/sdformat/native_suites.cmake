# The command-line formatter's suites: native build only, where sdformat is built.
if(WIN32)
    return()
endif()
add_subdirectory(sdformat)
add_subdirectory(outside)
add_subdirectory(golden)
