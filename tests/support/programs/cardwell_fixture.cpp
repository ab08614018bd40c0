#include "cardwell_fixture.h"

#include <algorithm>
#include <sstream>

#include "program_run.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

const wchar_t kLogName[] = L"calls.log";

bool StartsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

CardImage CardwellTest::Card(const wchar_t* name, std::uint32_t sectors) {
    CardImage image(m_folder.File(name));
    EXPECT_TRUE(image.Create(sectors)) << "cannot make the card image";
    return image;
}

std::string CardwellTest::CardIn(char letter, int disk, const CardImage& image) {
    const std::string number = std::to_string(disk);
    return "disk " + number + " file " + Narrow(image.Path().c_str()) + "\ndrive " + letter + " disk " + number + "\n";
}

std::wstring CardwellTest::Scenario(const std::string& lines, const std::string& system) const {
    const std::string text = "system " + system + "\n" + lines + "log " + m_folder.FileText(kLogName) + "\n";
    const std::wstring path = m_folder.File(L"scenario.txt");
    EXPECT_TRUE(WriteWhole(path, std::vector<std::uint8_t>(text.begin(), text.end())));
    return path;
}

DWORD CardwellTest::RunCardwell(const std::wstring& arguments, const std::wstring& scenario) const {
    return RunProgram(OwnFolder() + L"Cardwell.exe", arguments, scenario);
}

bool CardwellTest::LogWritten() const {
    return ::GetFileAttributesW(m_folder.File(kLogName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> CardwellTest::LogLines() const {
    const std::vector<std::uint8_t> bytes = ReadWhole(m_folder.File(kLogName));
    std::istringstream log(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> CardwellTest::Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
        if (StartsWith(line, prefix))
            found.push_back(line);
    return found;
}

std::vector<std::string> CardwellTest::CallsAfterLast(const std::string& prefix) const {
    std::vector<std::string> lines = LogLines();
    const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                   [&](const std::string& line) { return StartsWith(line, prefix); });
    lines.erase(lines.begin(), last.base());
    return lines;
}

bool CardwellTest::NothingWritten() const {
    return Calls("WriteFile").empty() && Calls("DDWritePT").empty();
}
