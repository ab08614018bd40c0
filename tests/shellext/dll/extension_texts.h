#pragma once

#include <cstdint>
#include <vector>

// The shell extension's menu item and its help text in one language, UTF-8.
struct ExtensionTexts {
    std::uint16_t language; // LANGID
    const char* menuItem;   // string 101
    const char* helpText;   // string 102
};

// The languages CARDSHEL.dll carries its texts in, by LANGID.
const std::vector<ExtensionTexts>& ExtensionLanguages();

// The texts in that language; null for a language the DLL has none in.
const ExtensionTexts* FindExtensionTexts(std::uint16_t language);
