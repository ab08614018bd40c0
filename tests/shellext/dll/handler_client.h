#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "cardshel_library.h"
#include "com_ptr.h"

// One context-menu handler of the loaded DLL, called as the shell calls it.
class HandlerClient {
public:
    // Fails the test when the class cannot be made.
    explicit HandlerClient(const CardshelLibrary& library);
    // The handler that COM makes from the registered class, as the shell
    // makes it; COM must be initialised.
    HandlerClient();

    bool IsValid() const { return m_menu.Get() != nullptr; }

    // Initialize with the paths as CF_HDROP data, or with a data object
    // offering none.
    HRESULT Select(std::vector<std::wstring> paths, bool offersDrop = true);
    // Initialize without a data object.
    HRESULT SelectNothing() { return m_init->Initialize(nullptr, nullptr, nullptr); }
    // QueryContextMenu with the command ids kFirstId to kLastId unless given.
    HRESULT Query(HMENU menu, UINT flags = CMF_NORMAL, UINT position = 0, UINT firstId = kFirstId,
                  UINT lastId = kLastId);
    // Invokes the command at offset 0, or the verb string.
    HRESULT Invoke(const char* verb = nullptr);

    IContextMenu* Menu() const { return m_menu.Get(); }

    // The first command id the shell hands the handler, and what the handler
    // receives as its owner window.
    static constexpr UINT kFirstId = 100;
    static constexpr UINT kLastId = 200;
    static HWND Owner() { return reinterpret_cast<HWND>(0x1234); }

private:
    void QueryMenu();

    ComPtr<IShellExtInit> m_init;
    ComPtr<IContextMenu> m_menu;
};

// A real popup menu holding items of other handlers.
class PopupMenu {
public:
    explicit PopupMenu(const std::vector<UINT>& ids = {30, 31});
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu() { ::DestroyMenu(m_menu); }

    HMENU Get() const { return m_menu; }

    // Each item as "id text", with " (grayed)" for a grayed one, in order.
    std::vector<std::wstring> Items() const;

private:
    HMENU m_menu;
};
