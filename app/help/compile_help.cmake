# Compiles one language folder of the help into a .chm (run with cmake -P).
#   CHMCMD      the HTML help compiler
#   SOURCE      the language folder: pages, contents, index and cardwell.hhp
#   STYLESHEET  the stylesheet all languages share
#   STAGE       a folder of the build tree to compile in; made afresh
#   OUTPUT      the .chm to write
# The project file leaves the compiled file's name to the build, which sets it
# in the staged copy. chmcmd exits with 0 even when it reports an error, so
# any error or warning it prints fails the build.
foreach(name CHMCMD SOURCE STYLESHEET STAGE OUTPUT)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "compile_help.cmake: ${name} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(COPY ${SOURCE}/ ${STYLESHEET} DESTINATION ${STAGE})

get_filename_component(compiled ${OUTPUT} NAME)
file(READ ${STAGE}/cardwell.hhp project)
string(REPLACE "[OPTIONS]\n" "[OPTIONS]\nCompiled file=${compiled}\n" staged "${project}")
if(staged STREQUAL project)
    message(FATAL_ERROR "compile_help.cmake: ${SOURCE}/cardwell.hhp has no [OPTIONS] section")
endif()
file(WRITE ${STAGE}/cardwell.hhp "${staged}")

# The project lists every file itself; chmcmd's own scan adds linked pages twice.
execute_process(
    COMMAND ${CHMCMD} --no-html-scan cardwell.hhp
    WORKING_DIRECTORY ${STAGE}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
)
if(NOT result EQUAL 0 OR log MATCHES "(^|\n)(Error|Warning):")
    message(FATAL_ERROR "chmcmd failed to compile ${SOURCE} (exit ${result}):\n${log}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${STAGE}/${compiled} ${OUTPUT})
