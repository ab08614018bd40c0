// What a user sees of the setup program: its welcome and folder pages,
// captured from the screen of a display made for the test and saved as PNG
// files, then Cancel and the confirmation, which leave nothing installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "product_version.h"
#include "screen_capture.h"
#include "test_files.h"
#include "text.h"
#include "unique_handle.h"

namespace {

const wchar_t kCaption[] = L"ZEVORAN SD Memory Card Format Setup";
const wchar_t kWelcome[] = L"Welcome to ZEVORAN SD Memory Card Format Setup";
const wchar_t kDefaultFolder[] = L"C:\\Program Files\\ZEVORAN SD Memory Card Format";
// The wizard's own buttons.
constexpr int kNext = 1;
constexpr int kCancel = IDCANCEL;

bool Shows(HWND window, const std::wstring& text) {
    const std::vector<std::wstring> texts = DescendantTexts(window);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Waits, handling this thread's messages, until the window shows the text.
bool WaitUntilShown(HWND window, const std::wstring& text) {
    for (int waited = 0; waited < 30000; waited += 50) {
        if (Shows(window, text))
            return true;
        ::Sleep(50);
    }
    return false;
}

class SetupPages : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("CARDWELL_SCREENSHOT_DIR");
        ASSERT_NE(folder, nullptr) << "CARDWELL_SCREENSHOT_DIR names the folder for the pictures";
        m_folder = Widen(folder);
        std::wstring command = L"\"" + DistributionFolder() + L"Cardwell-" CARDWELL_VERSION_DOTTED L"-setup.exe\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &started))
            << ::GetLastError();
        m_process.Reset(started.hProcess);
        UniqueHandle thread(started.hThread);
        m_processId = started.dwProcessId;
        m_wizard = WaitForDialog(m_processId, kCaption);
        ASSERT_NE(m_wizard, nullptr);
    }

    void TearDown() override {
        if (m_process.IsValid() && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT)
            ::TerminateProcess(m_process.Get(), 1);
    }

    void Save(const wchar_t* name) {
        const RgbImage capture = CaptureWhenDrawn(m_wizard, HasDetail);
        EXPECT_TRUE(HasDetail(capture)) << Narrow(name);
        EXPECT_TRUE(WritePng(m_folder + L"\\" + name, capture)) << "cannot save " << Narrow(name);
    }

    std::wstring m_folder;
    UniqueHandle m_process;
    DWORD m_processId = 0;
    HWND m_wizard = nullptr;
};

TEST_F(SetupPages, WelcomeAndFolderPagesThenCancelConfirmed) {
    ASSERT_TRUE(WaitUntilShown(m_wizard, kWelcome));
    Save(L"setup-welcome.png");

    Click(m_wizard, kNext);
    ASSERT_TRUE(WaitUntilShown(m_wizard, kDefaultFolder));
    Save(L"setup-folder.png");

    Click(m_wizard, kCancel);
    const ShownBox confirmation = WaitForMessageBox(m_processId);
    ASSERT_NE(confirmation.window, nullptr);
    EXPECT_EQ(L"Are you sure you want to quit ZEVORAN SD Memory Card Format Setup?", confirmation.text);
    Answer(confirmation, IDYES);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(m_process.Get(), 30000));
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeProcess(m_process.Get(), &code));
    EXPECT_NE(0u, code) << "a cancelled setup reports it";
}

} // namespace
