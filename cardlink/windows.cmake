# The card command library's Windows pieces that another library reaches
# cards with too: the SD bus controller CSDCtrl_DevIoCtrl, the drive checker
# CDrvCheck_DevIoCtrl and the sector transfers of a controller's physical
# drive. In both Windows builds (the root CMakeLists.txt includes this file
# there); CARDLINK.dll and CARDHUB.DLL each link them.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(cardlink_transport STATIC
        ${here}/drv_check_dev_io_ctrl.cpp
        ${here}/sd_ctrl_dev_io_ctrl.cpp
        ${here}/sector_transfer.cpp
    )
    target_include_directories(cardlink_transport PUBLIC ${here})
    target_link_libraries(cardlink_transport PUBLIC cardlink win32)
endblock()
