# Tests that run a Windows program in another UI language: Wine takes the
# language from the process's locale, but only when glibc has that locale, so
# the build generates the ones asked for into its own tree and leaves the
# system's alone (tools/setup.sh installs the locale sources).
find_program(LOCALEDEF localedef REQUIRED)
set(CARDWELL_LOCALE_DIR ${CMAKE_BINARY_DIR}/locales)

# Sets <variable> to the test environment that runs the program in the UI
# language of <locale> (de_DE, say), and has the build generate the locale.
function(cardwell_ui_language variable locale)
    set(name ${locale}.UTF-8)
    set(target ui_locale_${locale})
    if(NOT TARGET ${target})
        add_custom_command(
            OUTPUT ${CARDWELL_LOCALE_DIR}/${name}/LC_CTYPE
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CARDWELL_LOCALE_DIR}
            COMMAND ${LOCALEDEF} -i ${locale} -f UTF-8 ${CARDWELL_LOCALE_DIR}/${name}
            COMMENT "Generating the locale ${name}"
            VERBATIM)
        add_custom_target(${target} ALL DEPENDS ${CARDWELL_LOCALE_DIR}/${name}/LC_CTYPE)
    endif()
    set(${variable} "CARDWELL_UI_LANG=${name};LOCPATH=${CARDWELL_LOCALE_DIR}" PARENT_SCOPE)
endfunction()
