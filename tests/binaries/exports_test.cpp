// The card command library offers the DD functions by their plain C names, as
// callers look them up with GetProcAddress, and nothing besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_exports.h"
#include "test_files.h"

namespace {

TEST(ShippedExports, CardLinkExportsExactlyTheDDFunctionsUndecorated) {
    PeExports exports;
    std::string error;
    ASSERT_TRUE(ReadExports(ReadWhole(OwnFolder() + "CARDLINK.dll"), exports, error)) << error;
    EXPECT_EQ(exports.dllName, "CARDLINK.dll");

    // A stdcall function would carry its argument bytes, "DDFini@4".
    std::vector<std::string> expected = {
        "DDSysInit",     "DDSysFini",      "DDInit",        "DDFini",        "DDSysDrive",
        "DDChkSDCard",   "DDIdentify",     "DDSecureIdentify", "DDLockDrive", "DDUnlockDrive",
        "DDReadPT",      "DDWritePT",      "DDSecureRead",  "DDSecureWrite", "DDReadMKB",
        "DDGetMID",      "DDSetChallenge", "DDGetChallenge", "DDSetResponse", "DDGetResponse",
        "DDChangeSA",
    };
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = exports.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // Nothing is exported by number alone.
    EXPECT_EQ(exports.functionCount, expected.size());
}

TEST(ShippedExports, ReaderRefusesAProgramWithoutExportTable) {
    PeExports exports;
    std::string error;
    EXPECT_FALSE(ReadExports(ReadWhole(OwnFolder() + "Cardwell.exe"), exports, error));
    EXPECT_EQ(error, "no export table");
}

} // namespace
