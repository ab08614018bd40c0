// What a user sees: the dialog and the About box captured from the screen of
// a display made for the test, saved as PNG files, and the banner's pieces
// read back where the dialog must paint them.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "cardwell_fixture.h"
#include "dialog_driver.h"
#include "machine_program.h"
#include "program_run.h"
#include "program_strings.h"
#include "resource.h"
#include "screen_capture.h"
#include "test_files.h"
#include "text.h"

namespace {

// A bitmap of the program's resources as RGB pixels.
RgbImage ProgramBitmap(UINT id) {
    RgbImage image;
    const ProgramStrings strings(OwnFolder() + L"Cardwell.exe");
    const std::unique_ptr<std::remove_pointer_t<HBITMAP>, decltype(&::DeleteObject)> bitmap(
        static_cast<HBITMAP>(::LoadImageW(strings.Module(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                          LR_CREATEDIBSECTION)),
        &::DeleteObject);
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap.get(), sizeof info, &info))
        return image;
    // Whatever its depth, read as 32-bit top-down rows.
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(std::size_t(info.bmWidth) * info.bmHeight * 4);
    const std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&::DeleteDC)> context(::CreateCompatibleDC(nullptr),
                                                                                     &::DeleteDC);
    if (!context || !::GetDIBits(context.get(), bitmap.get(), 0, info.bmHeight, bgra.data(), &format, DIB_RGB_COLORS))
        return image;
    image.width = info.bmWidth;
    image.height = info.bmHeight;
    for (std::size_t i = 0; i < bgra.size() / 4; ++i)
        image.pixels.insert(image.pixels.end(), {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]});
    return image;
}

// Where, in a capture of the dialog's window, its client area and the banner's anchor are.
struct BannerPlace {
    POINT client;  // the client area's origin in the capture
    POINT anchor;  // the anchor, in client coordinates
    int width = 0; // the client area's width
};

BannerPlace PlaceOf(HWND dialog) {
    BannerPlace place;
    RECT window, client, banner;
    ::GetWindowRect(dialog, &window);
    ::GetClientRect(dialog, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(dialog, &origin);
    place.client = {origin.x - window.left, origin.y - window.top};
    place.width = client.right;
    ::GetWindowRect(::GetDlgItem(dialog, IDC_BANNER), &banner);
    place.anchor = {banner.left - origin.x, banner.top - origin.y};
    return place;
}

// True when the capture shows the picture's pixels with their top-left at
// the client position; a one-column picture is matched as stretched over the width.
bool Shows(const RgbImage& capture, const BannerPlace& place, const RgbImage& picture, int x, int y,
           int width) {
    if (picture.width == 0 || width <= 0)
        return false;
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < width; ++column) {
            const int cx = place.client.x + x + column, cy = place.client.y + y + row;
            if (cx >= capture.width || cy >= capture.height)
                return false;
            const std::uint8_t* want = picture.At(picture.width == 1 ? 0 : column, row);
            const std::uint8_t* got = capture.At(cx, cy);
            if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2])
                return false;
        }
    return true;
}

class ScreenshotTest : public CardwellTest {
protected:
    void SetUp() override {
        CardwellTest::SetUp();
        const char* folder = std::getenv("CARDWELL_SCREENSHOT_DIR");
        ASSERT_NE(folder, nullptr) << "CARDWELL_SCREENSHOT_DIR names the folder for the pictures";
        m_folder = Widen(folder);
    }

    void Start(const std::string& system, const std::string& lines = "") {
        const CardImage card = Card(L"card.img", kCard2GB);
        m_program = std::make_unique<MachineProgram>(OwnFolder() + L"Cardwell.exe", L"",
                                                     Scenario(CardIn('E', 1, card) + lines, system));
        m_dialog = WaitForMainDialog(m_program->ProcessId());
        ASSERT_NE(m_dialog, nullptr);
    }

    // Captures the window once the check passes and saves it under the name.
    RgbImage CaptureWhen(HWND window, const wchar_t* name, const std::function<bool(const RgbImage&)>& check) {
        const RgbImage capture = CaptureWhenDrawn(window, check);
        EXPECT_TRUE(WritePng(m_folder + L"\\" + name, capture)) << "cannot save " << Narrow(name);
        return capture;
    }

    DWORD CloseAndWait() {
        Click(m_dialog, IDCANCEL);
        DWORD code = kProgramDidNotRun;
        return m_program->WaitForExit(60000, code) ? code : kProgramDidNotRun;
    }

    std::wstring m_folder;
    std::unique_ptr<MachineProgram> m_program;
    HWND m_dialog = nullptr;
};

TEST_F(ScreenshotTest, FromWindows6OnTheBannerIsTheFillAndTheRightPiece) {
    ASSERT_NO_FATAL_FAILURE(Start("nt 10 0 19045"));
    const RgbImage fill = ProgramBitmap(IDB_BANNER_FILL6), right = ProgramBitmap(IDB_BANNER_RIGHT6);
    const BannerPlace place = PlaceOf(m_dialog);
    const int rightX = place.width - right.width;
    const auto painted = [&](const RgbImage& capture) {
        return Shows(capture, place, right, rightX, place.anchor.y, right.width) &&
               Shows(capture, place, fill, place.anchor.x, place.anchor.y, rightX - place.anchor.x);
    };
    const RgbImage capture = CaptureWhen(m_dialog, L"dialog-idle.png", painted);
    ASSERT_GT(capture.width, 0) << "the screen cannot be read";
    EXPECT_TRUE(Shows(capture, place, fill, place.anchor.x, place.anchor.y, rightX - place.anchor.x)) << "fill";
    EXPECT_TRUE(Shows(capture, place, right, rightX, place.anchor.y, right.width)) << "right piece";
    // No left piece on this system.
    EXPECT_FALSE(Shows(capture, place, ProgramBitmap(IDB_BANNER_LEFT), place.anchor.x, place.anchor.y, 250));
    EXPECT_EQ(CloseAndWait(), 0u);
}

TEST_F(ScreenshotTest, BeforeWindows6TheBannerHasItsLeftPiece) {
    ASSERT_NO_FATAL_FAILURE(Start("nt 5 1 2600"));
    const RgbImage left = ProgramBitmap(IDB_BANNER_LEFT), fill = ProgramBitmap(IDB_BANNER_FILL),
                   right = ProgramBitmap(IDB_BANNER_RIGHT);
    const BannerPlace place = PlaceOf(m_dialog);
    // The right piece touches the right edge; where the dialog is narrower
    // than both pieces it covers the left one's end and no fill shows.
    const int fillX = place.anchor.x + left.width, rightX = place.width - right.width;
    const int leftShown = std::min<int>(left.width, rightX - place.anchor.x);
    const auto painted = [&](const RgbImage& capture) {
        return Shows(capture, place, left, place.anchor.x, place.anchor.y, leftShown) &&
               (rightX <= fillX || Shows(capture, place, fill, fillX, place.anchor.y, rightX - fillX)) &&
               Shows(capture, place, right, rightX, place.anchor.y, right.width);
    };
    const RgbImage capture = CaptureWhen(m_dialog, L"dialog-idle-windows5.png", painted);
    ASSERT_GT(capture.width, 0) << "the screen cannot be read";
    EXPECT_TRUE(Shows(capture, place, left, place.anchor.x, place.anchor.y, leftShown)) << "left piece";
    EXPECT_TRUE(rightX <= fillX || Shows(capture, place, fill, fillX, place.anchor.y, rightX - fillX)) << "fill";
    EXPECT_TRUE(Shows(capture, place, right, rightX, place.anchor.y, right.width)) << "right piece";
    EXPECT_EQ(CloseAndWait(), 0u);
}

TEST_F(ScreenshotTest, TheAboutBox) {
    ASSERT_NO_FATAL_FAILURE(Start("nt 10 0 19045"));
    ::PostMessageW(m_dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    const HWND about = WaitForDialog(m_program->ProcessId(), L"About ZEVORAN SD Memory Card Format");
    ASSERT_NE(about, nullptr);
    // The icon is drawn once the box has painted: the capture is then not all one colour.
    const RgbImage capture = CaptureWhen(about, L"about.png", HasDetail);
    EXPECT_GT(capture.width, 0);
    Click(about, IDOK);
    EXPECT_TRUE(WaitUntilGone(about));
    EXPECT_EQ(CloseAndWait(), 0u);
}

// Half-way through a quick format: the sixth of ten writes is held. The bar
// takes a new position only so often, so the fifth is held a while first.
TEST_F(ScreenshotTest, AFormatHalfWay) {
    ASSERT_NO_FATAL_FAILURE(Start("nt 10 0 19045", "disk 1 hold-after-writes 4\n"));
    Click(m_dialog, IDOK);
    const ShownBox confirm = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(confirm.window, nullptr);
    const RgbImage confirmation = CaptureWhen(confirm.window, L"confirmation.png", [](const RgbImage&) { return true; });
    EXPECT_GT(confirmation.width, 0);
    Answer(confirm, IDOK);
    ASSERT_TRUE(m_program->Machine().WaitUntilHeld(1, 30000));
    ::Sleep(200);
    m_program->Machine().Send("disk 1 hold-after-writes 5");
    ASSERT_TRUE(m_program->Machine().WaitUntilHeld(1, 30000));
    EXPECT_EQ(ProgressPosition(m_dialog, IDC_PROGRESS), 320);
    const RgbImage capture = CaptureWhen(m_dialog, L"dialog-formatting.png", [](const RgbImage&) { return true; });
    EXPECT_GT(capture.width, 0);
    m_program->Machine().Release(1);
    const ShownBox complete = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(complete.window, nullptr);
    CaptureWhen(complete.window, L"format-complete.png", [](const RgbImage&) { return true; });
    Answer(complete, IDOK);
    EXPECT_TRUE(WaitUntilGone(complete.window));
    EXPECT_EQ(CloseAndWait(), 0u);
}

} // namespace
