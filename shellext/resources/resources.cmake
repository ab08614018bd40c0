# The extension's resources: its resource script includes
# extension_resources.rc from this folder, which includes one file per
# language. The compiler reads the manifest by name, not by #include: it is
# found through the include path and named as a dependency.
set(CARDSHEL_RESOURCES ${CMAKE_CURRENT_LIST_DIR})

# Lets <script>, the resource script compiled into <target>, read this folder.
function(cardshel_add_resources target script)
    set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${CARDSHEL_RESOURCES}/CARDSHEL.dll.manifest)
    target_include_directories(${target} PRIVATE ${CARDSHEL_RESOURCES})
endfunction()
