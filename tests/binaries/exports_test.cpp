// The shipped DLLs offer their functions by their plain names, as callers look
// them up with GetProcAddress, and nothing besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_exports.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

// The DLL exports exactly these names, each by name; a stdcall function
// exported decorated would read "DDFini@4".
void ExpectExactlyTheseExports(const std::string& dll, std::vector<std::string> expected) {
    PeExports exports;
    std::string error;
    ASSERT_TRUE(ReadExports(ReadWhole(OwnFolder() + Widen(dll)), exports, error)) << error;
    EXPECT_EQ(exports.dllName, dll);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = exports.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // Nothing is exported by number alone.
    EXPECT_EQ(exports.functionCount, expected.size());
}

TEST(ShippedExports, CardLinkExportsExactlyTheDDFunctionsUndecorated) {
    ExpectExactlyTheseExports("CARDLINK.dll", {
        "DDSysInit",     "DDSysFini",      "DDInit",        "DDFini",        "DDSysDrive",
        "DDChkSDCard",   "DDIdentify",     "DDSecureIdentify", "DDLockDrive", "DDUnlockDrive",
        "DDReadPT",      "DDWritePT",      "DDSecureRead",  "DDSecureWrite", "DDReadMKB",
        "DDGetMID",      "DDSetChallenge", "DDGetChallenge", "DDSetResponse", "DDGetResponse",
        "DDChangeSA",
    });
}

// The COM entry points are stdcall; COM finds them by their plain names.
TEST(ShippedExports, CardShelExportsExactlyTheFourComEntryPointsUndecorated) {
    ExpectExactlyTheseExports("CARDSHEL.dll",
                              {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"});
}

TEST(ShippedExports, ReaderRefusesAProgramWithoutExportTable) {
    PeExports exports;
    std::string error;
    EXPECT_FALSE(ReadExports(ReadWhole(OwnFolder() + L"Cardwell.exe"), exports, error));
    EXPECT_EQ(error, "no export table");
}

} // namespace
