# The shipped build marks its binaries with cardwell_ship() and lists their
# file names in bin/shipped.txt, which the import check reads, and their paths
# in shipped_files.txt of its own folder, from which the Windows test build
# fills the distribution folder.
function(cardwell_ship target)
    set_property(GLOBAL APPEND PROPERTY CARDWELL_SHIPPED_TARGETS ${target})
endfunction()

function(cardwell_write_shipped_list)
    get_property(targets GLOBAL PROPERTY CARDWELL_SHIPPED_TARGETS)
    set(names)
    set(paths)
    foreach(target IN LISTS targets)
        list(APPEND names "$<TARGET_FILE_NAME:${target}>")
        list(APPEND paths "$<TARGET_FILE:${target}>")
    endforeach()
    list(JOIN names "\n" content)
    file(GENERATE OUTPUT ${CARDWELL_BIN_DIR}/shipped.txt CONTENT "${content}\n")
    list(JOIN paths "\n" content)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/shipped_files.txt CONTENT "${content}\n")
endfunction()
