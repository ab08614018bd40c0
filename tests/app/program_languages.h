#pragma once

#include <cstdint>
#include <vector>

// The texts of the main dialog's controls in one language, UTF-8, in the
// order the template lists them.
struct MainDialogTexts {
    const char* driveGroup;
    const char* capacityLabel;
    const char* capacityFormat; // the value's initial text, which the dialog formats the size with
    const char* optionGroup;
    const char* quick;
    const char* full;
    const char* start;
    const char* close;
    const char* help;
};

// One of the languages Cardwell.exe carries its texts and dialogs in.
struct ProgramLanguage {
    std::uint16_t language; // LANGID
    const char* locale;     // the glibc locale a test runs the program in
    int dialogWidth, dialogHeight; // the main dialog, in dialog units
    const char* fontName;
    int fontSize;
    int aboutWidth;         // the About box, 65 units high; 0: no About box (and no version block)
    const char* aboutOk;    // the About box's OK button; null without one
    MainDialogTexts texts;
};

// Every language of the program, by LANGID.
const std::vector<ProgramLanguage>& ProgramLanguages();

// The language; null for one the program has no texts in.
const ProgramLanguage* FindProgramLanguage(std::uint16_t language);

// Japanese, Korean and Chinese: a layout of their own and no About box.
bool HasEastAsianLayout(std::uint16_t language);

// The language of the run: the entry for the locale that CARDWELL_UI_LANG
// names (ru_RU.UTF-8, say); null when it names none of the program's.
const ProgramLanguage* RunLanguage();
