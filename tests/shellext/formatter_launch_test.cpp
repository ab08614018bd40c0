#include <gtest/gtest.h>

#include "formatter_launch.h"

namespace {

TEST(FormatterLaunch, FormatterBesideTheModule) {
    EXPECT_EQ(L"C:\\Program Files\\Card\\CARDWELL.EXE", FormatterPath(L"C:\\Program Files\\Card\\CARDSHEL.dll"));
    EXPECT_EQ(L"C:\\CARDWELL.EXE", FormatterPath(L"C:\\CARDSHEL.dll"));
    EXPECT_EQ(L"\\\\server\\share\\CARDWELL.EXE", FormatterPath(L"\\\\server\\share\\CARDSHEL.dll"));
    EXPECT_EQ(std::nullopt, FormatterPath(L"CARDSHEL.dll"));
    EXPECT_EQ(std::nullopt, FormatterPath(L""));
}

TEST(FormatterLaunch, NoPathThatWouldNotFitTheShellsBuffer) {
    const std::wstring name = L"\\CARDWELL.EXE";
    // The longest folder whose formatter path still leaves room for the terminator...
    const std::wstring fits(kShellPathChars - 1 - name.size(), L'f');
    EXPECT_EQ(fits + name, FormatterPath(fits + L"\\CARDSHEL.dll"));
    // ...and one character more, whose path would have to be cut.
    const std::wstring tooLong = fits + L'f';
    EXPECT_EQ(std::nullopt, FormatterPath(tooLong + L"\\CARDSHEL.dll"));
    // The module name does not count, only its folder.
    EXPECT_EQ(fits + name, FormatterPath(fits + L"\\" + std::wstring(300, L'n')));
}

TEST(FormatterLaunch, DriveArgumentIsLetterAndColon) {
    EXPECT_EQ(L"E:", DriveArgument(L"E:\\"));
    EXPECT_EQ(L"e:", DriveArgument(L"e:\\"));
    EXPECT_EQ(L"", DriveArgument(L""));
    EXPECT_EQ(L"E", DriveArgument(L"E"));
}

TEST(FormatterLaunch, DriveRoots) {
    const struct {
        const wchar_t* path;
        bool root;
    } cases[] = {
        {L"E:\\", true},       {L"e:\\", true},      {L"Z:\\", true},        {L"E:", false},
        {L"E:\\x", false},     {L"E:/", false},      {L"1:\\", false},       {L"\xC4:\\", false},
        {L"\\\\s\\", false},   {L"", false},         {L"C:\\Windows", false}, {L"@:\\", false},
        {L"[:\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.root, IsDriveRoot(c.path)) << std::wstring(c.path).size();
}

} // namespace
