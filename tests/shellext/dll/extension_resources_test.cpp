// Each extension, CARDSHEL.dll and CARDSHEL64.dll, carries its menu texts in
// nineteen languages, a version block in eighteen that names its file and one
// empty manifest: read from the file as the loader finds them, and the version
// block handed to the system as Explorer reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "cardshel_file_name.h"
#include "extension_texts.h"
#include "pe_resources.h"
#include "product_version.h"
#include "resource.h"
#include "resource_file.h"
#include "string_table.h"
#include "test_files.h"
#include "text.h"
#include "version_checks.h"
#include "version_info.h"

namespace {

constexpr std::uint32_t kStringType = 6;    // RT_STRING
constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
constexpr std::uint32_t kManifestType = 24; // RT_MANIFEST
constexpr std::uint32_t kManifestId = 2;    // ISOLATIONAWARE_MANIFEST_RESOURCE_ID, for a DLL
constexpr std::uint16_t kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr std::uint16_t kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr std::uint16_t kKorean = MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT);
constexpr std::uint16_t kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr const char* kEnglishProduct = "ZEVORAN SD Memory Card Format";
constexpr const char* kEnglishDescription = "ZEVORAN SD Memory Card Format Shell Extension DLL";

using Entries = ResourceEntries;

// One extension's file, read by each test of the suite.
struct Extension {
    const char* name; // of the test case
    const char* file;
};

const Extension kExtensions[] = {
    {"Cardshel32", CARDSHEL_FILE_NAME_32},
    {"Cardshel64", CARDSHEL_FILE_NAME_64},
};

class ExtensionResources : public ::testing::TestWithParam<Extension> {
protected:
    std::wstring ExtensionPath() const { return ShippedFolder() + Widen(GetParam().file); }

    std::vector<std::uint8_t> Data(std::uint32_t type, std::uint32_t name, std::uint16_t language) const {
        return ResourceData(ExtensionPath(), type, name, language);
    }

    Entries EntriesOf(std::uint32_t type) const { return ResourceEntriesOf(ExtensionPath(), type); }
};

std::string WithoutAccessKey(std::string text) {
    const std::size_t ampersand = text.find('&');
    if (ampersand != std::string::npos)
        text.erase(ampersand, 1);
    return text;
}

// Greek and Hungarian key their version strings in their own language; the
// others in US English.
std::uint16_t VersionKeyLanguage(std::uint16_t language) {
    const bool own = PRIMARYLANGID(language) == LANG_GREEK || PRIMARYLANGID(language) == LANG_HUNGARIAN;
    return own ? language : kEnglish;
}

// Where the menu item keeps the English product name, the version block does too.
bool KeepsEnglishProductName(std::uint16_t language) {
    for (const std::uint16_t kept : {LANG_ENGLISH, LANG_FINNISH, LANG_HUNGARIAN, LANG_ITALIAN, LANG_POLISH,
                                     LANG_RUSSIAN, LANG_SWEDISH}) {
        if (PRIMARYLANGID(language) == kept)
            return true;
    }
    return false;
}

TEST_P(ExtensionResources, MenuTextsInEveryLanguageButKoreanAndChinese) {
    const std::uint32_t block = StringBlockOf(IDS_PROJNAME);
    ASSERT_EQ(StringBlockOf(IDS_FORMAT_HELP_TEXT), block) << "the texts share one block";
    Entries expected;
    for (const ExtensionTexts& texts : ExtensionLanguages())
        expected.emplace(block, texts.language);
    const Entries found = EntriesOf(kStringType);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.count({block, kKorean}), 0u);
    EXPECT_EQ(found.count({block, kChinese}), 0u);

    for (const ExtensionTexts& texts : ExtensionLanguages()) {
        SCOPED_TRACE("language " + std::to_string(texts.language));
        std::vector<std::string> strings = ParseStringBlock(Data(kStringType, block, texts.language));
        const auto take = [&](std::uint32_t id) {
            std::string text;
            std::swap(text, strings[id % 16]);
            return text;
        };
        EXPECT_EQ(take(IDS_PROJNAME), "CARDSHEL");
        EXPECT_EQ(take(IDS_FORMAT_MENU_TEXT), texts.menuItem);
        EXPECT_EQ(take(IDS_FORMAT_HELP_TEXT), texts.helpText);
        EXPECT_EQ(strings, std::vector<std::string>(16)) << "the block holds other strings";
    }
}

TEST_P(ExtensionResources, VersionBlockInEveryLanguageButJapanese) {
    Entries expected;
    for (const ExtensionTexts& texts : ExtensionLanguages()) {
        if (texts.language != kJapanese)
            expected.emplace(VS_VERSION_INFO, texts.language);
    }
    EXPECT_EQ(EntriesOf(kVersionType), expected);

    for (const auto& entry : expected) {
        const std::uint16_t language = entry.second;
        SCOPED_TRACE("language " + std::to_string(language));
        const VersionInfo version = ParseVersionInfo(Data(kVersionType, VS_VERSION_INFO, language));
        ExpectFixedVersionPart(version, VFT_DLL);

        const std::uint16_t keyLanguage = VersionKeyLanguage(language);
        std::map<std::string, std::string> strings = StringsKeyedBy(version, keyLanguage);
        ASSERT_FALSE(strings.empty());

        // What a language translates, checked apart; the rest is the same everywhere.
        const std::string description = strings["FileDescription"];
        const std::string product = strings["ProductName"];
        strings.erase("FileDescription");
        strings.erase("ProductName");
        const std::map<std::string, std::string> same = {
            {"CompanyName", language == MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT) ? "Корпорация ZEVORAN"
                                                                                  : "ZEVORAN Corporation"},
            {"FileVersion", CARDWELL_VERSION_TEXT},
            {"InternalName", "CARDSHEL"},
            {"LegalCopyright", CARDWELL_RIGHTS_NOTICE},
            {"OriginalFilename", GetParam().file},
            {"ProductVersion", CARDWELL_VERSION_TEXT},
        };
        EXPECT_EQ(strings, same);

        if (language == kEnglish) {
            EXPECT_EQ(description, kEnglishDescription);
        } else {
            EXPECT_NE(description, kEnglishDescription) << "not translated";
            EXPECT_NE(description.find("ZEVORAN"), std::string::npos) << description;
            EXPECT_NE(description.find("DLL"), std::string::npos) << description;
        }
        const ExtensionTexts* texts = FindExtensionTexts(language);
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(product, KeepsEnglishProductName(language) ? kEnglishProduct : WithoutAccessKey(texts->menuItem));
    }
}

TEST_P(ExtensionResources, OneEmptyManifestForEnglish) {
    const Entries expected = {{kManifestId, kEnglish}};
    EXPECT_EQ(EntriesOf(kManifestType), expected);
    const std::vector<std::uint8_t> data = Data(kManifestType, kManifestId, kEnglish);
    std::string xml(data.begin(), data.end());
    // The declaration, then the assembly element alone: no identity, no dependencies.
    const std::string declaration = "<?xml version=\"1.0\"";
    EXPECT_EQ(xml.compare(0, declaration.size(), declaration), 0) << xml;
    const std::string declarationEnd = "?>";
    const std::size_t body = xml.find(declarationEnd);
    ASSERT_NE(body, std::string::npos) << xml;
    xml.erase(0, body + declarationEnd.size());
    const std::string blank = " \t\r\n";
    xml.erase(0, xml.find_first_not_of(blank));
    xml.erase(xml.find_last_not_of(blank) + 1);
    EXPECT_EQ(xml, "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>");
}

// The system reads the block of the process's language, English here, as
// Explorer shows it in the file's properties.
TEST_P(ExtensionResources, SystemReadsTheVersionBlock) {
    const std::wstring path = ExtensionPath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "error " << ::GetLastError();
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) << "error " << ::GetLastError();

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                 &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], kEnglish);
    EXPECT_EQ(translation[1], 1200);
    wchar_t* description = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                                 reinterpret_cast<void**>(&description), &length));
    const std::string english = kEnglishDescription; // ASCII
    EXPECT_EQ(std::wstring(description), std::wstring(english.begin(), english.end()));
}

INSTANTIATE_TEST_SUITE_P(Extension, ExtensionResources, ::testing::ValuesIn(kExtensions), CaseName());

} // namespace
