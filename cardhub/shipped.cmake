# CARDHUB.DLL, our device manager, made by the shipped build (the root
# CMakeLists.txt includes this file there) on the library of CMakeLists.txt
# beside it, CARDLINK's SD bus transport and card decoding, and the shell
# extension's SD drive detection. Its file lands in the shipped build's own
# folder, not in bin/, where the test stand-in of the same name lives; the
# distribution folder takes it from there.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(cardhub_dll SHARED
        ${here}/device_queries.cpp
        ${here}/dll_main.cpp
        ${here}/drive_check.cpp
        ${here}/exports_frame.cpp
        ${here}/exports_queries.cpp
        ${here}/exports_transfer.cpp
        ${here}/hub_handles.cpp
        ${here}/hub_state.cpp
        # The twelve DD functions by their plain names, and nothing else.
        ${here}/cardhub.def
    )
    set_target_properties(cardhub_dll PROPERTIES OUTPUT_NAME CARDHUB PREFIX "" SUFFIX ".DLL"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/device_manager)
    cardwell_ship(cardhub_dll)
    target_link_libraries(cardhub_dll PRIVATE cardhub cardlink_transport shellext_detection common)
endblock()
