# Run by the target distribution (distribution.cmake): makes DEST hold exactly
# the binaries LIST names, one path a line, and the help file HELP.
file(STRINGS ${LIST} binaries)
file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST})
foreach(file IN LISTS binaries HELP)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "the distribution lacks ${file}")
    endif()
    file(COPY ${file} DESTINATION ${DEST})
endforeach()
