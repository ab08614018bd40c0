# CARDSHEL.dll, made by the shipped build (the root CMakeLists.txt includes
# this file there) on the libraries of CMakeLists.txt and windows.cmake beside it.
include(${CMAKE_CURRENT_LIST_DIR}/resources/resources.cmake)
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(shellext_dll SHARED
        ${here}/card_verb.cpp
        ${here}/card_verb_invoke.cpp
        ${here}/card_verb_menu.cpp
        ${here}/dll_main.cpp
        ${here}/menu_configuration.cpp
        ${here}/cardshel.rc
        # The four COM exports by their plain names, and nothing else.
        ${here}/cardshel.def
    )
    set_target_properties(shellext_dll PROPERTIES OUTPUT_NAME CARDSHEL PREFIX "")
    # The resource script reads the registrar script and the compiled type library.
    get_target_property(type_library shellext_idl TYPE_LIBRARY)
    set_source_files_properties(${here}/cardshel.rc PROPERTIES
        OBJECT_DEPENDS "${here}/cardverb.rgs;${type_library};${here}/resources/extension_resources.rc")
    target_include_directories(shellext_dll PRIVATE ${here})
    cardshel_add_resources(shellext_dll ${here}/cardshel.rc)
    cardwell_ship(shellext_dll)
    target_link_libraries(shellext_dll PRIVATE shellext_detection shellext_idl comframework win32 common
        shell32 user32 ole32 oleaut32 uuid advapi32)
endblock()
