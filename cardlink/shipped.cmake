# CARDLINK.dll, made by the shipped build (the root CMakeLists.txt includes
# this file there) on the libraries of CMakeLists.txt and windows.cmake beside it.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(cardlink_dll SHARED
        ${here}/exports_frame.cpp
        ${here}/exports_queries.cpp
        ${here}/exports_security.cpp
        ${here}/exports_transfer.cpp
        ${here}/handle_table.cpp
        ${here}/library_state.cpp
        # The DD functions by their plain names, and nothing else.
        ${here}/CARDLINK.def
    )
    set_target_properties(cardlink_dll PROPERTIES OUTPUT_NAME CARDLINK PREFIX "")
    cardwell_ship(cardlink_dll)
    target_link_libraries(cardlink_dll PRIVATE cardlink_transport)
endblock()
