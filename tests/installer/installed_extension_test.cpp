// A COM client of an installation, of this process's architecture, run by
// install_check.py in the prefix it installed into: the shell's road to the
// handler through the registry, and the installed handler on the simulated
// machine. CARDWELL_INSTALLED_FOLDER names the program folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "cardshel.h"
#include "cardshel_file_name.h"
#include "com_ptr.h"
#include "handler_client.h"
#include "sim_client.h"
#include "text.h"
#include "unique_reg_key.h"

namespace {

const wchar_t kHandlerKey[] = L"Drive\\shellex\\ContextMenuHandlers\\CARDSHEL";
const wchar_t kApprovedKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const wchar_t kClsid[] = L"{7A4C2E19-3B8D-4F51-9E06-D2C7B1A8E534}";
const wchar_t kMenuText[] = L"ZEVORAN SD Memory Card For&mat";

std::wstring InstalledFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"CARDWELL_INSTALLED_FOLDER", folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(folder, length) + L"\\";
}

// The extension of this architecture as installed.
std::wstring InstalledLibrary() { return InstalledFolder() + L"" CARDSHEL_FILE_NAME; }

class InstalledExtension : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstalledFolder().empty()) << "CARDWELL_INSTALLED_FOLDER is not set";
        ASSERT_EQ(S_OK, ::CoInitialize(nullptr));
    }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(InstalledExtension, TheDrivesMenuNamesTheApprovedClassInThisView) {
    wchar_t named[64] = {};
    LONG bytes = sizeof named;
    ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueW(HKEY_CLASSES_ROOT, kHandlerKey, named, &bytes));
    EXPECT_STREQ(kClsid, named);

    UniqueRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_QUERY_VALUE, key.Receive()));
    wchar_t approved[64] = {};
    DWORD size = sizeof approved - sizeof(wchar_t);
    EXPECT_EQ(ERROR_SUCCESS,
              ::RegQueryValueExW(key.Get(), kClsid, nullptr, nullptr, reinterpret_cast<BYTE*>(approved), &size));
    EXPECT_STREQ(L"CARDVERB Class", approved);
}

TEST_F(InstalledExtension, ComLoadsTheInstalledLibraryOfThisArchitecture) {
    ComPtr<IContextMenu> menu;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_CARDVERB, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu,
                                       reinterpret_cast<void**>(menu.Receive())));
    EXPECT_NE(nullptr, ::GetModuleHandleW(InstalledLibrary().c_str())) << Narrow(InstalledLibrary().c_str());
}

// The handler the shell would make offers the item on an SD card drive and
// starts the installed formatter for it.
TEST_F(InstalledExtension, OffersTheItemOnAnSDDriveAndStartsTheInstalledFormatter) {
    SimMachine sim;
    HandlerClient handler;
    ASSERT_TRUE(handler.IsValid());
    const HMODULE module = ::GetModuleHandleW(InstalledLibrary().c_str());
    ASSERT_NE(nullptr, module);
    const SimMachine::Installation installed = sim.InstallInto(module);
    sim.Load("disk 1 sectors 30000\ndrive E disk 1\ndrive E attach sd-slot\n");

    ASSERT_EQ(S_OK, handler.Select({L"E:\\"}));
    PopupMenu popup;
    EXPECT_EQ(HRESULT(1), handler.Query(popup.Get()));
    const std::vector<std::wstring> items = popup.Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(std::to_wstring(HandlerClient::kFirstId) + L" " + kMenuText, items[0]);

    sim.ClearLog();
    EXPECT_EQ(S_OK, handler.Invoke());
    const std::string formatter = Narrow((InstalledFolder() + L"CARDWELL.EXE").c_str());
    EXPECT_EQ(std::vector<std::string>{"ShellExecuteW owner=0x1234 verb=(none) file=" + formatter +
                                       " directory=(none) show=0 parameters=E:"},
              sim.Calls("ShellExecuteW"));
}

} // namespace
