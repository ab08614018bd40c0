# widl compiles interface definitions into a C/C++ header, the GUIDs'
# definitions and a type library, for the build's architecture: a 64-bit
# build's type library is one for 64-bit Windows. Its system IDL files
# (oaidl.idl, ocidl.idl) come with Wine's development package, stdole2.tlb of
# each architecture with Wine itself (tools/setup.sh installs them).
include_guard(GLOBAL)
find_program(WIDL ${MINGW_TRIPLE}-widl REQUIRED)
set(WIDL_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "System IDL files that widl imports")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(WIDL_ARCH --win64)
    set(tlb_dir /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
else()
    set(WIDL_ARCH --win32)
    set(tlb_dir /usr/lib/i386-linux-gnu/wine/i386-windows)
endif()
set(WIDL_TLB_DIR ${tlb_dir} CACHE PATH "Where widl finds stdole2.tlb")

# cardwell_widl(<idl> <name> [CODEPAGE <cp>]): <name>.h, <name>_i.c (the GUIDs,
# compiled as C++) and <name>.tlb in the current binary folder, returned as
# <name>_HEADER, <name>_GUIDS and <name>_TLB. A compiled type library keeps its
# strings in the code page of the system that reads it, so with CODEPAGE widl
# reads a copy of the (UTF-8) IDL converted to that code page.
function(cardwell_widl idl name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "CODEPAGE" "")
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_widl)
    set(out ${folder}/${name})
    set(source ${idl})
    set(convert)
    if(arg_CODEPAGE)
        set(source ${out}.idl)
        set(convert COMMAND iconv -f UTF-8 -t ${arg_CODEPAGE} -o ${source} ${idl})
    endif()
    add_custom_command(
        OUTPUT ${out}.h ${out}_i.c ${out}.tlb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        ${convert}
        COMMAND ${WIDL} ${WIDL_ARCH} -I ${WIDL_IDL_DIR} -L ${WIDL_TLB_DIR}
                -h -H ${out}.h -u -U ${out}_i.c -t -T ${out}.tlb ${source}
        DEPENDS ${idl}
        COMMENT "Compiling ${name} with widl"
        VERBATIM)
    set_source_files_properties(${out}_i.c PROPERTIES LANGUAGE CXX GENERATED ON)
    set(${name}_HEADER ${out}.h PARENT_SCOPE)
    set(${name}_GUIDS ${out}_i.c PARENT_SCOPE)
    set(${name}_TLB ${out}.tlb PARENT_SCOPE)
    set(${name}_DIR ${folder} PARENT_SCOPE)
endfunction()
