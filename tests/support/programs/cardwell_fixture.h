#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "card_image.h"
#include "temp_folder.h"

// A small card: its format writes two chunks, and it reads back in a moment.
constexpr std::uint32_t kSmallCard = 65536;
// The user area of a typical 2 GB card.
constexpr std::uint32_t kCard2GB = 3862528;

// Cardwell.exe run as shipped against a scenario in a fresh temporary folder
// that holds the card images and the call log the stand-in leaves at exit.
class CardwellTest : public ::testing::Test {
protected:
    // A card image in the folder, made anew.
    CardImage Card(const wchar_t* name, std::uint32_t sectors = kSmallCard);
    // The scenario lines that put the image in the drive as the disk.
    static std::string CardIn(char letter, int disk, const CardImage& image);
    // Writes the scenario file (the system, the lines, the log) and returns its path.
    std::wstring Scenario(const std::string& lines, const std::string& system = "nt 10 0 19045") const;

    // Cardwell.exe beside this test program; its exit code.
    DWORD RunCardwell(const std::wstring& arguments, const std::wstring& scenario) const;

    bool LogWritten() const;
    // The lines of the call log that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;
    // The lines of the call log after the last one that starts with the
    // prefix; the whole log when none does.
    std::vector<std::string> CallsAfterLast(const std::string& prefix) const;
    // True when the log shows no write of any kind to any card.
    bool NothingWritten() const;

    TempFolder m_folder;

private:
    std::vector<std::string> LogLines() const;
};
