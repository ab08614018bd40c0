# Run by the target distribution (distribution.cmake): makes DEST hold exactly
# the binaries that LIST and LIST64 name, one path a line (the lists of the
# shipped and the 64-bit shipped build), and the help file HELP.
file(STRINGS ${LIST} binaries)
file(STRINGS ${LIST64} binaries64)
file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST})
foreach(file IN LISTS binaries binaries64 HELP)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "the distribution lacks ${file}")
    endif()
    file(COPY ${file} DESTINATION ${DEST})
endforeach()
