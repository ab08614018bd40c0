// The shipped binaries, as the distribution folder holds them, load on the
// oldest Windows of their architecture: every function they import is on the
// list of known imports and no newer than Windows 2000 for the 32-bit
// binaries, than XP x64, the first 64-bit Windows, for the 64-bit extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "known_imports.h"
#include "pe_file.h"
#include "pe_imports.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

// One line per import that would keep the binary from loading on `oldest`.
std::vector<std::string> ImportProblems(const std::vector<std::uint8_t>& file, WindowsRelease oldest) {
    std::vector<ImportedFunction> imports;
    std::string error;
    if (!ReadImports(file, imports, error))
        return {error};
    if (imports.empty())
        return {"nothing, which no linked program does"};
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
        else if (known->since > oldest)
            problems.push_back(import.name + " (" + import.dll + "): needs " + ReleaseName(known->since));
    }
    return problems;
}

// The file names a shipped build lists beside its binaries.
std::vector<std::string> ShippedBinaries(const wchar_t* list) {
    std::ifstream lines(std::filesystem::path(OwnFolder() + list));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

bool Lists(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ShippedImports, EveryImportIsKnownAndInTheOldestWindowsOfItsArchitecture) {
    const struct {
        const wchar_t* list;
        bool pe32Plus;
        WindowsRelease oldest;
        const char* needed; // a binary the list must name
    } builds[] = {
        {L"shipped.txt", false, WindowsRelease::k2000, "Cardwell.exe"},
        {L"shipped64.txt", true, WindowsRelease::kXP64, "CARDSHEL64.dll"},
    };
    for (const auto& build : builds) {
        const std::vector<std::string> shipped = ShippedBinaries(build.list);
        ASSERT_TRUE(Lists(shipped, build.needed)) << Narrow(build.list) << " is missing or lacks " << build.needed;
        for (const std::string& name : shipped) {
            const std::vector<std::uint8_t> file = ReadWhole(DistributionFolder() + Widen(name));
            EXPECT_EQ(PeFile(file).IsPe32Plus(), build.pe32Plus) << name << " is of the other architecture";
            for (const std::string& problem : ImportProblems(file, build.oldest))
                ADD_FAILURE() << name << " imports " << problem;
        }
    }
    EXPECT_TRUE(Lists(ShippedBinaries(L"shipped.txt"), "CARDHUB.DLL")) << "shipped.txt lacks the device manager";
}

// This test program carries the posix thread runtime, whose imports the check must name.
TEST(ShippedImports, CheckNamesTheImportsOfThePosixThreadRuntime) {
    const std::vector<std::string> problems = ImportProblems(ReadWhole(OwnPath()), WindowsRelease::k2000);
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
