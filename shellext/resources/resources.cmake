# The extension's resources: its resource script includes
# extension_resources.rc from this folder, which includes one file per
# language; the compiler reads the manifest by name, not by #include, so it is
# found through the include path and listed as a dependency.
set(CARDSHEL_RESOURCES ${CMAKE_CURRENT_LIST_DIR})

# Compiles <script>, the extension's resource script, into <target>.
function(cardshel_add_resources target script)
    target_sources(${target} PRIVATE ${script})
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${CARDSHEL_RESOURCES}/CARDSHEL.dll.manifest)
    target_include_directories(${target} PRIVATE ${CARDSHEL_RESOURCES})
    # product_version.h
    target_link_libraries(${target} PRIVATE sdcommon)
endfunction()
