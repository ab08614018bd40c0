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
