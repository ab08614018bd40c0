// CARDSHEL.dll's menu texts as the system's loader picks them for the UI
// language of the process, which each CTest run sets through its locale. The
// run names the language it was started in as a LANGID in
// CARDWELL_EXPECTED_UI_LANGUAGE, so that a locale that did not take is caught
// rather than read as English.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "extension_texts.h"
#include "resource.h"
#include "test_files.h"
#include "text.h"
#include "unique_module.h"

namespace {

constexpr std::uint16_t kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::uint16_t ExpectedLanguage() {
    char value[16] = {};
    const DWORD length = ::GetEnvironmentVariableA("CARDWELL_EXPECTED_UI_LANGUAGE", value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return 0;
    return static_cast<std::uint16_t>(std::strtoul(value, nullptr, 10));
}

// Into a buffer of the size the menu handler gives.
std::string LoadText(HMODULE module, UINT id) {
    wchar_t text[256] = {};
    if (::LoadStringW(module, id, text, 256) <= 0)
        return "(no string " + std::to_string(id) + ", error " + std::to_string(::GetLastError()) + ")";
    return Narrow(text);
}

TEST(ExtensionLanguage, ProcessRunsInTheLanguageOfItsLocale) {
    const std::uint16_t expected = ExpectedLanguage();
    ASSERT_NE(expected, 0) << "CARDWELL_EXPECTED_UI_LANGUAGE names no language";
    EXPECT_EQ(::GetUserDefaultUILanguage(), expected);
}

// Korean and Chinese have no texts of their own: the loader falls back to the
// US English ones, not to the first language the DLL lists.
TEST(ExtensionLanguage, LoaderPicksTheTextsOfThatLanguage) {
    const std::uint16_t expected = ExpectedLanguage();
    ASSERT_NE(expected, 0) << "CARDWELL_EXPECTED_UI_LANGUAGE names no language";
    const ExtensionTexts* own = FindExtensionTexts(expected);
    const ExtensionTexts* texts = own ? own : FindExtensionTexts(kEnglish);
    ASSERT_NE(texts, nullptr);

    // Loaded as the shell loads it, and asked as the menu handler asks.
    const std::wstring path = OwnFolder() + L"CARDSHEL.dll";
    const UniqueModule extension(::LoadLibraryW(path.c_str()));
    ASSERT_TRUE(extension) << path << ": error " << ::GetLastError();
    EXPECT_EQ(LoadText(extension.Get(), IDS_FORMAT_MENU_TEXT), texts->menuItem);
    EXPECT_EQ(LoadText(extension.Get(), IDS_FORMAT_HELP_TEXT), texts->helpText);
    EXPECT_EQ(LoadText(extension.Get(), IDS_PROJNAME), "CARDSHEL");
}

} // namespace
