#include "version_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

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
