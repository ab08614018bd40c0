# The command-line formatter's suites and those of the block device checks:
# native build only, where sdformat is built.
if(WIN32)
    return()
endif()
add_subdirectory(sdformat)
add_subdirectory(outside)
add_subdirectory(blockdevice)
add_subdirectory(golden)
