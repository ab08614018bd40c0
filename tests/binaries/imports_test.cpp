// The shipped binaries, as the distribution folder holds them, load on Windows
// 2000: every function they import is on the list of known imports and no
// newer than that release.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "known_imports.h"
#include "pe_imports.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

// One line per import that would keep the binary from loading on Windows 2000.
std::vector<std::string> ImportProblems(const std::wstring& path) {
    std::vector<ImportedFunction> imports;
    std::string error;
    if (!ReadImports(ReadWhole(path), imports, error))
        return {Narrow(path.c_str()) + ": " + error};
    if (imports.empty())
        return {Narrow(path.c_str()) + ": imports nothing, which no linked program does"};
    std::vector<std::string> problems;
    for (const ImportedFunction& import : imports) {
        if (import.name.empty()) {
            problems.push_back(import.dll + " ordinal " + std::to_string(import.ordinal) +
                               ": imported by number, which differs between releases");
            continue;
        }
        const KnownImport* known = FindKnownImport(import.dll, import.name);
        if (!known)
            problems.push_back(import.name + " (" + import.dll +
                               "): not on the list of known imports, tests/binaries/known_imports.cpp");
        else if (known->since > WindowsRelease::k2000)
            problems.push_back(import.name + " (" + import.dll + "): needs " + ReleaseName(known->since));
    }
    return problems;
}

// The file names the shipped build lists beside its binaries.
std::vector<std::string> ShippedBinaries() {
    std::ifstream list(std::filesystem::path(OwnFolder() + L"shipped.txt"));
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

TEST(ShippedImports, EveryImportIsKnownAndInWindows2000) {
    const std::vector<std::string> shipped = ShippedBinaries();
    ASSERT_NE(std::find(shipped.begin(), shipped.end(), "Cardwell.exe"), shipped.end())
        << "shipped.txt is missing or lacks the formatter";
    ASSERT_NE(std::find(shipped.begin(), shipped.end(), "CARDHUB.DLL"), shipped.end())
        << "shipped.txt lacks the device manager";
    for (const std::string& name : shipped)
        for (const std::string& problem : ImportProblems(DistributionFolder() + Widen(name)))
            ADD_FAILURE() << name << " imports " << problem;
}

// This test program carries the posix thread runtime, whose imports the check must name.
TEST(ShippedImports, CheckNamesTheImportsOfThePosixThreadRuntime) {
    const std::vector<std::string> problems = ImportProblems(OwnPath());
    const auto names = [&](const char* text) {
        for (const std::string& problem : problems)
            if (problem.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(names("GetTickCount64 (KERNEL32.dll): needs Windows Vista"));
    EXPECT_TRUE(names("AddVectoredExceptionHandler (KERNEL32.dll): needs Windows XP"));
}

// The release a reference page gives as first, if any.
std::optional<WindowsRelease> Given(PageSays says) {
    switch (says) {
    case PageSays::k2000: return WindowsRelease::k2000;
    case PageSays::kXP: return WindowsRelease::kXP;
    case PageSays::kVista: return WindowsRelease::kVista;
    case PageSays::kNothing: break;
    }
    return std::nullopt;
}

// One line per function; each takes its release from its page or names where else it was
// read, and none claims a release later than its page gives.
TEST(KnownImports, EveryLineIsAloneAndSaysWhereItsReleaseWasRead) {
    for (const KnownImport& known : AllKnownImports()) {
        const std::string name = std::string(known.dll) + " " + known.function;
        EXPECT_EQ(FindKnownImport(known.dll, known.function), &known) << name << ": listed twice";
        const std::optional<WindowsRelease> given = Given(known.page_says);
        EXPECT_EQ(known.elsewhere == nullptr, given == known.since) << name;
        EXPECT_FALSE(given && *given < known.since) << name << ": later than its page";
        EXPECT_TRUE(known.page || known.page_says == PageSays::kNothing) << name;
    }
}

TEST(ShippedImports, ReaderRefusesWhatIsNoPeFile) {
    const std::vector<std::uint8_t> whole = ReadWhole(OwnPath());
    ASSERT_GT(whole.size(), 4096u);

    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {'M', 'Z'},
        std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1024), // headers without sections
        std::vector<std::uint8_t>(512, 0),
    };
    for (const std::vector<std::uint8_t>& bytes : broken) {
        std::vector<ImportedFunction> imports;
        std::string error;
        EXPECT_FALSE(ReadImports(bytes, imports, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
