// The shipped DLLs, as the distribution folder holds them, offer their
// functions by their plain names, as callers look them up with GetProcAddress,
// and nothing besides; the folder holds what a user installs and nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_exports.h"
#include "product_version.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

// The DLL exports exactly these names, each by name; a stdcall function
// exported decorated would read "DDFini@4".
void ExpectExactlyTheseExports(const std::string& dll, std::vector<std::string> expected) {
    PeExports exports;
    std::string error;
    ASSERT_TRUE(ReadExports(ReadWhole(DistributionFolder() + Widen(dll)), exports, error)) << error;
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

// Our device manager: the twelve functions the formatter resolves, none of the
// test stand-in's machine exports.
TEST(ShippedExports, CardHubExportsExactlyTheTwelveDDFunctionsUndecorated) {
    ExpectExactlyTheseExports("CARDHUB.DLL", {
        "DDSysInit",   "DDSysFini",     "DDInit",        "DDFini",      "DDIdentify",    "DDReadPT",
        "DDWritePT",   "DDChkSDCard",   "DDEnumSDDrive", "DDLockDrive", "DDUnlockDrive", "DDSecureIdentify",
    });
}

// The COM entry points are stdcall in the 32-bit extension; COM finds them in
// both extensions by their plain names.
TEST(ShippedExports, CardShelExportsExactlyTheFourComEntryPointsUndecorated) {
    for (const char* dll : {"CARDSHEL.dll", "CARDSHEL64.dll"}) {
        SCOPED_TRACE(dll);
        ExpectExactlyTheseExports(dll, {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                        "DllUnregisterServer"});
    }
}

TEST(Distribution, HoldsWhatAUserInstallsAndNothingElse) {
    std::vector<std::string> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((DistributionFolder() + L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            files.push_back(Narrow(name.c_str()));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"CARDHUB.DLL", "CARDLINK.dll", "CARDSHEL.dll", "CARDSHEL64.dll",
                                               "Cardwell-" CARDWELL_VERSION_DOTTED "-setup.exe", "Cardwell.chm",
                                               "Cardwell.exe"}));
}

TEST(ShippedExports, ReaderRefusesAProgramWithoutExportTable) {
    PeExports exports;
    std::string error;
    EXPECT_FALSE(ReadExports(ReadWhole(DistributionFolder() + L"Cardwell.exe"), exports, error));
    EXPECT_EQ(error, "no export table");
}

} // namespace
