# The type library, the interface header and the GUIDs' definitions from
# cardshel.idl, whose Japanese help string is read in code page 932: in both
# Windows builds (the root CMakeLists.txt includes this file there), for the
# DLL and for its tests. The target's TYPE_LIBRARY names the compiled library.
include(${PROJECT_SOURCE_DIR}/cmake/widl.cmake)
block()
    cardwell_widl(${CMAKE_CURRENT_LIST_DIR}/cardshel.idl cardshel CODEPAGE CP932)
    add_library(shellext_idl STATIC ${cardshel_GUIDS} ${cardshel_HEADER})
    target_include_directories(shellext_idl PUBLIC ${cardshel_DIR})
    set_target_properties(shellext_idl PROPERTIES TYPE_LIBRARY ${cardshel_TLB})
endblock()

# The SD drive detection through the device tree and the card's SEND_CSD
# answer (namespace SdManager), which CARDSHEL.dll offers its menu by and
# CARDHUB.DLL reads the device tree's markers with: in both Windows builds.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_library(shellext_detection STATIC
        ${here}/command_data.cpp
        ${here}/device_interfaces.cpp
        ${here}/open_volume.cpp
        ${here}/sd_drive_detection.cpp
    )
    target_include_directories(shellext_detection PUBLIC ${here})
    # The configuration manager's calls come from SETUPAPI.dll, where Windows 2000 has them.
    target_link_libraries(shellext_detection PUBLIC shellext win32 setupapi)
endblock()
