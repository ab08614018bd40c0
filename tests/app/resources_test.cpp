// Cardwell.exe carries its English dialogs, its icon and bitmaps, its version
// block and its manifest: read from the file as the loader finds them, and
// handed to the system to build the dialogs and decode the pictures.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialog_template.h"
#include "pe_resources.h"
#include "pictures.h"
#include "product_version.h"
#include "resource.h"
#include "resource_file.h"
#include "test_files.h"
#include "version_checks.h"
#include "version_info.h"
#include "whole_file.h"

namespace {

constexpr std::uint16_t kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US); // 1033
constexpr std::uint16_t kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr std::uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr std::uint16_t kNoId = 0xFFFF; // IDC_STATIC as a template stores it

std::wstring ProgramPath() {
    return OwnFolder() + L"Cardwell.exe";
}

std::vector<std::uint8_t> Data(std::uint32_t type, std::uint32_t name, std::uint16_t language) {
    return ResourceData(ProgramPath(), type, name, language);
}

// A control or a dialog header as one line, so that a mismatch shows whole.
struct Control {
    std::uint16_t id;
    const char* windowClass;
    std::string text; // "#N" for a picture resource
    std::uint32_t style, exStyle;
    int x, y, cx, cy;
};

std::string Line(const Control& c) {
    char numbers[120];
    std::snprintf(numbers, sizeof numbers, " style 0x%08X ex 0x%08X at %d,%d size %dx%d", unsigned(c.style),
                  unsigned(c.exStyle), c.x, c.y, c.cx, c.cy);
    return std::to_string(c.id) + " " + c.windowClass + " \"" + c.text + "\"" + numbers;
}

std::vector<std::string> Lines(const DialogTemplate& dialog) {
    std::vector<std::string> lines;
    for (const DialogItem& item : dialog.items) {
        const std::string text = item.text.text.empty() && item.text.number
                                     ? "#" + std::to_string(item.text.number)
                                     : item.text.text;
        lines.push_back(Line({item.id, item.windowClass.c_str(), text, item.style, item.exStyle, item.x, item.y,
                              item.cx, item.cy}));
    }
    return lines;
}

std::vector<std::string> Lines(const std::vector<Control>& controls) {
    std::vector<std::string> lines;
    for (const Control& control : controls)
        lines.push_back(Line(control));
    return lines;
}

void ExpectHeader(const DialogTemplate& dialog, std::uint32_t style, std::uint32_t exStyle, int cx, int cy,
                  const std::string& caption) {
    EXPECT_EQ(dialog.style, style | DS_SETFONT);
    EXPECT_EQ(dialog.exStyle, exStyle);
    EXPECT_EQ(std::make_pair(dialog.x, dialog.y), std::make_pair(std::int16_t(0), std::int16_t(0)));
    EXPECT_EQ(std::make_pair(int(dialog.cx), int(dialog.cy)), std::make_pair(cx, cy));
    EXPECT_EQ(dialog.menu.number, 0);
    EXPECT_EQ(dialog.menu.text, "");
    EXPECT_EQ(dialog.windowClass.text, "");
    EXPECT_EQ(dialog.caption, caption);
    EXPECT_EQ(dialog.fontSize, 8);
    EXPECT_EQ(dialog.fontName, "MS Sans Serif");
}

TEST(ProgramResources, MainDialogInEnglish) {
    const DialogTemplate dialog = ParseDialogTemplate(Data(5 /* RT_DIALOG */, IDD_CARDWELL_DIALOG, kEnglish));
    ExpectHeader(dialog, DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, WS_EX_APPWINDOW, 218,
                 156, "ZEVORAN SD Memory Card Format");
    // In tab order.
    const std::vector<Control> expected = {
        {IDC_BANNER, "static", "#133", WS_CHILD | SS_BITMAP, WS_EX_TRANSPARENT, 0, 0, 46, 7},
        {kNoId, "static", "#128", kShown | SS_ICON, 0, 10, 30, 20, 20},
        {IDC_DRIVE, "combobox", "", kShown | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0, 54, 42,
         45, 65},
        {kNoId, "static", "Capacity:", kShown | SS_LEFT | WS_GROUP, 0, 114, 42, 30, 8},
        {IDC_CAPACITY, "static", "%4.1fMB", kShown | SS_RIGHT | WS_GROUP, 0, 144, 42, 40, 8},
        {kNoId, "button", "Format Option", kShown | BS_GROUPBOX, 0, 40, 70, 165, 35},
        {IDC_QUICK, "button", "&Quick Format", kShown | BS_AUTORADIOBUTTON, WS_EX_TRANSPARENT, 50, 85, 58, 10},
        {IDC_FULL, "button", "&Full Format", kShown | BS_AUTORADIOBUTTON, 0, 120, 85, 50, 10},
        {IDC_PROGRESS, "msctls_progress32", "", kShown | PBS_SMOOTH, 0, 10, 115, 195, 10},
        {IDOK, "button", "&Start", kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 10, 130, 50, 15},
        {IDCANCEL, "button", "&Close", kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, 65, 130, 50, 15},
        {IDHELP, "button", "&Help", kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, 155, 130, 50, 15},
        {kNoId, "button", "Drive", kShown | BS_GROUPBOX, 0, 40, 25, 165, 40},
    };
    EXPECT_EQ(Lines(dialog), Lines(expected));
}

TEST(ProgramResources, AboutBoxInEnglish) {
    const DialogTemplate dialog = ParseDialogTemplate(Data(5 /* RT_DIALOG */, IDD_ABOUTBOX, kEnglish));
    ExpectHeader(dialog, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 280, 65,
                 "About ZEVORAN SD Memory Card Format");
    const std::vector<Control> expected = {
        {kNoId, "static", "#128", kShown | SS_ICON, 0, 10, 10, 20, 20},
        {kNoId, "static", "ZEVORAN SD Memory Card Format Version " CARDWELL_VERSION_SHORT, kShown | SS_NOPREFIX,
         0, 48, 12, 170, 8},
        {kNoId, "static", CARDWELL_RIGHTS_NOTICE, kShown | SS_LEFT | WS_GROUP, 0, 48, 24, 224, 8},
        {IDOK, "button", "OK", kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 223, 45, 50, 14},
    };
    EXPECT_EQ(Lines(dialog), Lines(expected));
}

// Ten images: four in 256 colours, five with an alpha channel, one in 16 colours.
TEST(ProgramResources, IconHoldsTenImagesTheSystemDecodes) {
    const std::vector<IconGroupEntry> group = ParseIconGroup(Data(14 /* RT_GROUP_ICON */, IDR_MAINFRAME, kNeutral));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> images; // size, bits
    for (const IconGroupEntry& entry : group) {
        SCOPED_TRACE(std::to_string(entry.width) + " pixels, " + std::to_string(entry.bitCount) + " bits");
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.planes, 1u);
        EXPECT_EQ(entry.colours, entry.bitCount == 4 ? 16u : 0u);
        images.emplace_back(entry.width, entry.bitCount);

        std::vector<std::uint8_t> image = Data(3 /* RT_ICON */, entry.id, kNeutral);
        EXPECT_EQ(image.size(), entry.bytes);
        const ImageHeader header = ParseIconImage(image);
        EXPECT_EQ(header.width, entry.width);
        EXPECT_EQ(header.height, entry.height);
        EXPECT_EQ(header.bitCount, entry.bitCount);

        const HICON icon = ::CreateIconFromResourceEx(image.data(), DWORD(image.size()), TRUE, 0x00030000,
                                                      int(entry.width), int(entry.height), LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "the system cannot decode the image";
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP colour = {};
        ::GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(std::uint32_t(colour.bmWidth), entry.width);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
    std::sort(images.begin(), images.end());
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {16, 4}, {16, 32}, {24, 8}, {24, 32}, {32, 8}, {32, 32}, {48, 8}, {48, 32}, {256, 8}, {256, 32}};
    EXPECT_EQ(images, expected);
}

TEST(ProgramResources, BitmapsHaveTheirSizesAndDepths) {
    struct Expected {
        std::uint32_t id, width, height, bits;
    };
    const Expected bitmaps[] = {
        {IDB_WORDMARK, 69, 11, 8},      {IDB_BANNER_LEFT, 250, 28, 24}, {IDB_BANNER_FILL, 1, 28, 24},
        {IDB_BANNER_RIGHT, 80, 28, 8}, {IDB_BANNER_FILL6, 1, 19, 24},  {IDB_BANNER_RIGHT6, 62, 19, 24},
    };
    for (const Expected& e : bitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id));
        const Dib dib(Data(2 /* RT_BITMAP */, e.id, kNeutral));
        EXPECT_EQ(dib.Width(), e.width);
        EXPECT_EQ(dib.Height(), e.height);
        EXPECT_EQ(dib.BitCount(), e.bits);
    }
}

// The dialog stretches the fill between the pieces: where they meet, the
// columns must match, or the banner shows seams.
TEST(ProgramResources, BannerPiecesMeetWithoutSeams) {
    const auto column = [](std::uint32_t id, bool last) {
        const Dib dib(Data(2 /* RT_BITMAP */, id, kNeutral));
        std::vector<std::uint32_t> colours;
        for (std::uint32_t y = 0; y < dib.Height(); ++y)
            colours.push_back(dib.Pixel(last ? dib.Width() - 1 : 0, y));
        return colours;
    };
    const std::vector<std::uint32_t> fill = column(IDB_BANNER_FILL, false);
    EXPECT_EQ(column(IDB_BANNER_LEFT, true), fill);
    EXPECT_EQ(column(IDB_BANNER_RIGHT, false), fill);
    EXPECT_EQ(column(IDB_BANNER_RIGHT6, false), column(IDB_BANNER_FILL6, false));
}

TEST(ProgramResources, VersionBlockInEnglish) {
    const VersionInfo version = ParseVersionInfo(Data(16 /* RT_VERSION */, VS_VERSION_INFO, kEnglish));
    ExpectFixedVersionPart(version, VFT_APP);

    const std::map<std::string, std::string> strings = {
        {"CompanyName", "ZEVORAN Corporation"},
        {"FileDescription", "ZEVORAN SD Memory Card Format"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "Cardwell"},
        {"LegalCopyright", CARDWELL_RIGHTS_NOTICE},
        {"OriginalFilename", "Cardwell.EXE"},
        {"ProductName", "ZEVORAN SD Memory Card Format"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    EXPECT_EQ(version.strings, (std::map<std::string, std::map<std::string, std::string>>{{"040904B0", strings}}));
    EXPECT_EQ(version.translations, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x0409, 1200}}));
}

// The value of attribute name in the first element that begins with start.
std::string Attribute(const std::string& xml, const std::string& start, const std::string& name) {
    const std::size_t element = xml.find(start);
    if (element == std::string::npos)
        return "(no " + start + ")";
    const std::string text = xml.substr(element, xml.find('>', element) - element);
    const std::size_t value = text.find(" " + name + "=\"");
    if (value == std::string::npos)
        return "(no " + name + ")";
    const std::size_t from = value + name.size() + 3;
    return text.substr(from, text.find('"', from) - from);
}

TEST(ProgramResources, ManifestAsksForHighestRightsAndCommonControls6) {
    const std::vector<std::uint8_t> data = Data(24 /* RT_MANIFEST */, 1, kNeutral);
    const std::string xml(data.begin(), data.end());
    const std::string program = Attribute(xml, "<assemblyIdentity", "name");
    EXPECT_GT(program.size(), 13u);
    EXPECT_EQ(program.substr(program.size() - 13), ".Cardwell.exe") << program;
    EXPECT_EQ(Attribute(xml, "<assemblyIdentity", "version"), "1.0.0.0");
    EXPECT_EQ(Attribute(xml, "<assemblyIdentity", "processorArchitecture"), "X86");
    EXPECT_EQ(Attribute(xml, "<assemblyIdentity", "type"), "win32");
    EXPECT_NE(xml.find("<description>.NET control deployment tool</description>"), std::string::npos);
    EXPECT_EQ(Attribute(xml, "<requestedExecutionLevel", "level"), "highestAvailable");
    EXPECT_EQ(Attribute(xml, "<requestedExecutionLevel", "uiAccess"), "false");

    const std::size_t dependency = xml.find("<dependentAssembly>");
    ASSERT_NE(dependency, std::string::npos);
    const std::string controls = xml.substr(dependency);
    EXPECT_EQ(Attribute(controls, "<assemblyIdentity", "name"), "Microsoft.Windows.Common-Controls");
    EXPECT_EQ(Attribute(controls, "<assemblyIdentity", "version"), "6.0.0.0");
    EXPECT_EQ(Attribute(controls, "<assemblyIdentity", "processorArchitecture"), "X86");
    EXPECT_EQ(Attribute(controls, "<assemblyIdentity", "publicKeyToken"), "6595b64144ccf1df");
    EXPECT_EQ(Attribute(controls, "<assemblyIdentity", "language"), "*");
}

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The system's own loader: every bitmap loads, and both dialogs build with
// their pictures found in the program.
TEST(ProgramResources, SystemLoadsBitmapsAndBuildsBothDialogs) {
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    ASSERT_TRUE(::InitCommonControlsEx(&controls));
    const HMODULE program = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);

    for (const int id : {IDB_WORDMARK, IDB_BANNER_LEFT, IDB_BANNER_FILL, IDB_BANNER_RIGHT, IDB_BANNER_FILL6,
                         IDB_BANNER_RIGHT6}) {
        const HANDLE bitmap = ::LoadImageW(program, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        EXPECT_NE(bitmap, nullptr) << "bitmap " << id;
        ::DeleteObject(bitmap);
    }

    const HWND main = ::CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_CARDWELL_DIALOG), nullptr, QuietDialog, 0);
    ASSERT_NE(main, nullptr);
    char progressClass[64] = {};
    ::GetClassNameA(::GetDlgItem(main, IDC_PROGRESS), progressClass, sizeof progressClass);
    EXPECT_STREQ(progressClass, PROGRESS_CLASSA);
    EXPECT_NE(::SendDlgItemMessageW(main, IDC_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(main, IDC_BANNER)));
    ::DestroyWindow(main);

    const HWND about = ::CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, QuietDialog, 0);
    ASSERT_NE(about, nullptr);
    const HWND icon = ::FindWindowExW(about, nullptr, L"Static", nullptr);
    EXPECT_NE(::SendMessageW(icon, STM_GETICON, 0, 0), 0);
    ::DestroyWindow(about);
    ::FreeLibrary(program);
}

// Damaged input is refused with a reason, never read past its end.
TEST(ProgramResources, ReadersRefuseDamagedInput) {
    const std::vector<std::uint8_t> program = ReadWhole(ProgramPath());
    const auto cut = [](const std::vector<std::uint8_t>& bytes, std::size_t keep) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::min(keep, bytes.size()));
    };
    // The 256-pixel icon image is stored as a PNG inside the resource section.
    const std::uint8_t png[] = {0x89, 0x50, 0x4E, 0x47};
    const std::size_t image = std::search(program.begin(), program.end(), png, png + 4) - program.begin();
    ASSERT_LT(image, program.size());
    const std::vector<std::vector<std::uint8_t>> files = {
        {}, {'M', 'Z'}, cut(program, 1024) /* headers without sections */, cut(program, image + 100)};
    for (const std::vector<std::uint8_t>& bytes : files) {
        std::vector<PeResource> resources;
        std::string error;
        EXPECT_FALSE(ReadResources(bytes, resources, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(resources.empty());
    }

    const std::vector<std::uint8_t> dialog = Data(5 /* RT_DIALOG */, IDD_CARDWELL_DIALOG, kEnglish);
    const std::vector<std::uint8_t> version = Data(16 /* RT_VERSION */, VS_VERSION_INFO, kEnglish);
    ASSERT_GT(dialog.size(), 64u);
    ASSERT_GT(version.size(), 64u);
    std::vector<std::uint8_t> extended = dialog;
    extended[0] = 2, extended[1] = 0, extended[2] = 0xFF, extended[3] = 0xFF; // an extended layout of no known version
    EXPECT_THROW(ParseDialogTemplate(extended), std::runtime_error);
    EXPECT_THROW(ParseDialogTemplate(cut(dialog, dialog.size() - 8)), std::runtime_error);
    EXPECT_THROW(ParseVersionInfo(cut(version, version.size() - 8)), std::runtime_error);
    const std::vector<std::uint8_t> emptyGroup = {0, 0, 1, 0, 10, 0}; // ten images listed, none there
    EXPECT_THROW(ParseIconGroup(emptyGroup), std::runtime_error);
    EXPECT_THROW(Dib(std::vector<std::uint8_t>(40, 0)), std::runtime_error);
}

} // namespace
