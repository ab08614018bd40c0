# The Windows test build's: the resources of both extensions read from their
# files in bin/, and the texts the loader picks by the UI language.

# The extension's texts, version blocks and manifest, read from bin/CARDSHEL.dll
# and bin/CARDSHEL64.dll.
block()
    set(here ${CMAKE_CURRENT_LIST_DIR})
    add_executable(extension_resources_tests ${here}/extension_resources_test.cpp ${here}/extension_texts.cpp)
    target_include_directories(extension_resources_tests PRIVATE ${PROJECT_SOURCE_DIR}/shellext)
    target_link_libraries(extension_resources_tests PRIVATE support_pe support_windows common version GTest::gtest_main)
    add_dependencies(extension_resources_tests shipped_build shipped64_build)
    cardwell_discover_tests(extension_resources_tests NO_PRETTY_VALUES)

    # The texts the system's loader picks from bin/CARDSHEL.dll for the UI
    # language: one run per locale, each told the LANGID it should run in.
    # Korean and Chinese have no texts and get the loader's fallback.
    add_executable(extension_language_tests ${here}/extension_language_test.cpp ${here}/extension_texts.cpp)
    target_include_directories(extension_language_tests PRIVATE ${PROJECT_SOURCE_DIR}/shellext)
    target_link_libraries(extension_language_tests PRIVATE support_windows GTest::gtest_main)
    add_dependencies(extension_language_tests shipped_build)
    cardwell_own_wine_prefix(extension_language_tests locale_prefix)
    foreach(run en_US:1033 de_DE:1031 el_GR:1032 fr_FR:1036 ja_JP:1041 ru_RU:1049 ko_KR:1042 zh_CN:2052)
        string(REPLACE ":" ";" run ${run})
        list(GET run 0 locale)
        list(GET run 1 language)
        cardwell_ui_language(environment ${locale})
        add_test(NAME extension_language_${locale} COMMAND extension_language_tests)
        set_tests_properties(extension_language_${locale} PROPERTIES
            ENVIRONMENT "${environment};CARDWELL_EXPECTED_UI_LANGUAGE=${language}")
    endforeach()
endblock()
