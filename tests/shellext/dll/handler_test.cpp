// The context-menu handler's answers that need no device tree: its selection,
// its refusals before any detection, its help text and the formatter's start.
// The DLL's calls to GetDriveTypeW, ShellExecuteW and GetModuleFileNameW are
// replaced in its import table and recorded.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "cardshel.h"
#include "cardshel_library.h"
#include "handler_client.h"
#include "import_patch.h"
#include "program_run.h"
#include "test_files.h"

namespace {

struct Started {
    HWND owner;
    bool defaultVerb;
    std::wstring file;
    std::wstring parameters;
    bool noFolder;
    INT show;
};

std::vector<Started> g_started;
std::vector<std::wstring> g_driveTypeAsked;
UINT g_driveType = DRIVE_FIXED;
// The module path the DLL is told, when one is set.
std::optional<std::wstring> g_modulePath;

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                                    INT show) {
    g_started.push_back({owner, verb == nullptr, file ? file : L"", parameters ? parameters : L"",
                         folder == nullptr, show});
    return reinterpret_cast<HINSTANCE>(42); // started
}

UINT WINAPI AnswerDriveType(LPCWSTR root) {
    g_driveTypeAsked.push_back(root ? root : L"");
    return g_driveType;
}

// Answers as Windows XP does: a path that does not fit is cut, unterminated
// at the buffer's end, with ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI AnswerModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
    if (!g_modulePath)
        return ::GetModuleFileNameW(module, buffer, size);
    const std::wstring& path = *g_modulePath;
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = L'\0';
        return static_cast<DWORD>(path.size());
    }
    path.copy(buffer, size);
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

class Handler : public ::testing::Test {
protected:
    void SetUp() override {
        g_started.clear();
        g_driveTypeAsked.clear();
        g_driveType = DRIVE_FIXED;
        g_modulePath.reset();
        ASSERT_TRUE(library.IsLoaded());
        patch.emplace(library.Module(), std::vector<ImportReplacement>{
                                            {"shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&RecordShellExecute)},
                                            {"kernel32.dll", "GetDriveTypeW", reinterpret_cast<void*>(&AnswerDriveType)},
                                            {"kernel32.dll", "GetModuleFileNameW",
                                             reinterpret_cast<void*>(&AnswerModuleFileName)},
                                        });
        ASSERT_EQ(3u, patch->PatchedSlots());
        handler.emplace(library);
        ASSERT_TRUE(handler->IsValid());
    }

    HRESULT Select(std::vector<std::wstring> paths, bool offersDrop = true) {
        return handler->Select(std::move(paths), offersDrop);
    }
    HRESULT InvokeItem(const char* verb = nullptr) { return handler->Invoke(verb); }

    CardshelLibrary library;
    std::optional<ImportPatch> patch;
    std::optional<HandlerClient> handler;
};

TEST_F(Handler, InitializeNeedsDropData) {
    EXPECT_EQ(E_INVALIDARG, handler->SelectNothing());
    EXPECT_EQ(E_INVALIDARG, Select({L"E:\\"}, false));
    EXPECT_EQ(S_OK, Select({L"E:\\"}));
    EXPECT_EQ(S_OK, Select({L""}));
}

TEST_F(Handler, TheFirstSelectedDriveIsFormatted) {
    ASSERT_EQ(S_OK, Select({L"e:\\", L"F:\\", L"G:\\"}));
    EXPECT_EQ(S_OK, InvokeItem());
    ASSERT_EQ(1u, g_started.size());
    const Started& started = g_started[0];
    EXPECT_EQ(HandlerClient::Owner(), started.owner);
    EXPECT_TRUE(started.defaultVerb);
    EXPECT_EQ(ShippedFolder() + L"CARDWELL.EXE", started.file);
    EXPECT_EQ(L"e:", started.parameters);
    EXPECT_TRUE(started.noFolder);
    EXPECT_EQ(SW_HIDE, started.show) << "not the invocation's own show command";
}

TEST_F(Handler, NothingStartsWithoutADriveRootOrForAVerb) {
    const struct {
        const char* name;
        std::vector<std::wstring> selection;
        const char* verb;
    } cases[] = {
        {"empty first item", {L"", L"E:\\"}, nullptr},
        {"folder", {L"C:\\windows"}, nullptr},
        {"verb string", {L"E:\\"}, "format"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, Select(c.selection)) << c.name;
        EXPECT_EQ(S_OK, InvokeItem(c.verb)) << c.name;
        EXPECT_TRUE(g_started.empty()) << c.name;
    }
}

TEST_F(Handler, AFormatterPathThatWouldBeCutStartsNothing) {
    ASSERT_EQ(S_OK, Select({L"E:\\"}));
    // "<folder>\CARDWELL.EXE" of 259 characters still fits with its terminator...
    const std::wstring fits = L"C:\\" + std::wstring(259 - 13 - 3, L'f');
    g_modulePath = fits + L"\\C.dll";
    EXPECT_EQ(S_OK, InvokeItem());
    ASSERT_EQ(1u, g_started.size());
    EXPECT_EQ(fits + L"\\CARDWELL.EXE", g_started[0].file);
    // ...one character more does not. A module path the system cuts short must
    // not be taken for a shorter one: cut, this one would name C:\a\CARDWELL.EXE.
    for (const std::wstring& module : {fits + L"f\\C.dll", L"C:\\a\\" + std::wstring(300, L'n') + L"\\C.dll"}) {
        g_started.clear();
        g_modulePath = module;
        EXPECT_EQ(S_OK, InvokeItem());
        EXPECT_TRUE(g_started.empty()) << module.size();
    }
}

TEST_F(Handler, MenusOfOtherItemsAreLeftAloneBeforeAnyDetection) {
    const struct {
        const char* name;
        const wchar_t* path;
        UINT flags;
    } cases[] = {
        {"folder", L"C:\\windows", CMF_NORMAL},
        {"file", L"C:\\windows\\win.ini", CMF_NORMAL},
        {"network path", L"\\\\server\\share", CMF_NORMAL},
        {"drive without its backslash", L"E:", CMF_NORMAL},
        {"empty", L"", CMF_NORMAL},
        {"default verb only", L"E:\\", CMF_DEFAULTONLY},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, Select({c.path})) << c.name;
        PopupMenu popup;
        const std::vector<std::wstring> before = popup.Items();
        EXPECT_EQ(S_OK, handler->Query(popup.Get(), c.flags)) << c.name;
        EXPECT_EQ(before, popup.Items()) << c.name;
        EXPECT_TRUE(g_driveTypeAsked.empty()) << c.name;
    }
}

TEST_F(Handler, ADriveRootOfAnyCaseIsAskedForItsType) {
    for (const wchar_t* root : {L"E:\\", L"e:\\"}) {
        g_driveTypeAsked.clear();
        ASSERT_EQ(S_OK, Select({root}));
        PopupMenu popup;
        const std::vector<std::wstring> before = popup.Items();
        // A fixed disk is no SD drive.
        EXPECT_EQ(S_OK, handler->Query(popup.Get()));
        EXPECT_EQ(before, popup.Items());
        EXPECT_EQ(std::vector<std::wstring>{root}, g_driveTypeAsked);
    }
}

TEST_F(Handler, HelpTextInBothCharacterSetsCutToTheBuffer) {
    char ansi[64];
    std::memset(ansi, 'x', sizeof ansi);
    EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, GCS_HELPTEXTA, nullptr, ansi, sizeof ansi));
    EXPECT_STREQ("Format SD Memory Card.", ansi);
    std::memset(ansi, 'x', sizeof ansi);
    EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, GCS_HELPTEXTA, nullptr, ansi, 7));
    EXPECT_STREQ("Format", ansi);
    EXPECT_EQ('x', ansi[7]);

    wchar_t wide[64];
    std::wmemset(wide, L'x', 64);
    EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 64));
    EXPECT_STREQ(L"Format SD Memory Card.", wide);
    std::wmemset(wide, L'x', 64);
    EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 10));
    EXPECT_STREQ(L"Format SD", wide);
    EXPECT_EQ(L'x', wide[10]);

    // Verb names and a buffer of no size get nothing.
    for (UINT type : {UINT(GCS_VERBA), UINT(GCS_VERBW), UINT(GCS_VALIDATEA)}) {
        std::wmemset(wide, L'x', 64);
        EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, type, nullptr, reinterpret_cast<char*>(wide), 64)) << type;
        EXPECT_EQ(L'x', wide[0]) << type;
    }
    std::wmemset(wide, L'x', 64);
    EXPECT_EQ(S_OK, handler->Menu()->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 0));
    EXPECT_EQ(L'x', wide[0]);
    EXPECT_EQ(L'x', wide[1]);
}

} // namespace
