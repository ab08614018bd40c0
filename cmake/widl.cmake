# widl compiles interface definitions into a C/C++ header and a type library.
# Its system IDL files (oaidl.idl, ocidl.idl) come with Wine's development
# package, stdole2.tlb with Wine itself (tools/setup.sh installs both).
find_program(WIDL ${MINGW_TRIPLE}-widl REQUIRED)
set(WIDL_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "System IDL files that widl imports")
set(WIDL_TLB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH "Where widl finds stdole2.tlb")

# cardwell_widl(<idl> <name>): <name>.h and <name>.tlb in the current binary folder,
# returned as <name>_HEADER and <name>_TLB.
function(cardwell_widl idl name)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(
        OUTPUT ${out}.h ${out}.tlb
        COMMAND ${WIDL} --win32 -I ${WIDL_IDL_DIR} -h -o ${out}.h ${idl}
        COMMAND ${WIDL} --win32 -I ${WIDL_IDL_DIR} -L ${WIDL_TLB_DIR} -t -o ${out}.tlb ${idl}
        DEPENDS ${idl}
        COMMENT "Compiling ${name} with widl"
        VERBATIM)
    set(${name}_HEADER ${out}.h PARENT_SCOPE)
    set(${name}_TLB ${out}.tlb PARENT_SCOPE)
endfunction()
