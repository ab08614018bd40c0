# Our small COM framework for in-process servers, in every Windows build, 32-
# and 64-bit (the root CMakeLists.txt includes this file there); its script
# reader comes from CMakeLists.txt beside it.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(comframework STATIC
        ${here}/class_factory.cpp
        ${here}/com_module.cpp
        ${here}/com_object_root.cpp
        ${here}/registrar.cpp
        ${here}/type_info_holder.cpp
    )
    target_include_directories(comframework PUBLIC ${here})
    target_link_libraries(comframework PUBLIC registrar_script win32 oleaut32 ole32 uuid advapi32)
endblock()
