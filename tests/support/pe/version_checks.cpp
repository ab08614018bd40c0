#include "version_checks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "product_version.h"

std::map<std::string, std::string> StringsKeyedBy(const VersionInfo& version, std::uint16_t keyLanguage) {
    EXPECT_EQ(version.translations, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{keyLanguage, 1200}}));
    char key[9];
    std::snprintf(key, sizeof key, "%04X04B0", unsigned(keyLanguage));
    if (version.strings.size() != 1u || version.strings.begin()->first != key) {
        ADD_FAILURE() << "the block holds no single string table keyed " << key;
        return {};
    }
    return version.strings.begin()->second;
}

void ExpectFixedVersionPart(const VersionInfo& version, std::uint32_t fileType) {
    const std::uint32_t high = (CARDWELL_VERSION_MAJOR << 16) | CARDWELL_VERSION_MINOR;
    const std::uint32_t low = (CARDWELL_VERSION_PATCH << 16) | CARDWELL_VERSION_BUILD;
    EXPECT_EQ(version.fileVersionMS, high);
    EXPECT_EQ(version.fileVersionLS, low);
    EXPECT_EQ(version.productVersionMS, high);
    EXPECT_EQ(version.productVersionLS, low);
    EXPECT_EQ(version.fileOS, std::uint32_t(VOS__WINDOWS32));
    EXPECT_EQ(version.fileType, fileType);
    EXPECT_EQ(version.fileFlags, 0u);
}
