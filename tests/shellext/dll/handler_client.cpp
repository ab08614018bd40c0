#include "handler_client.h"

#include <gtest/gtest.h>

#include "cardshel.h"
#include "drop_data_object.h"

HandlerClient::HandlerClient(const CardshelLibrary& library) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, library.GetClassObject(CLSID_CARDVERB, IID_IClassFactory,
                                           reinterpret_cast<void**>(factory.Receive())));
    if (!factory.Get())
        return;
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(m_init.Receive())));
    QueryMenu();
}

HandlerClient::HandlerClient() {
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_CARDVERB, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                       reinterpret_cast<void**>(m_init.Receive())));
    QueryMenu();
}

void HandlerClient::QueryMenu() {
    if (m_init.Get()) {
        EXPECT_EQ(S_OK, m_init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(m_menu.Receive())));
    }
}

HRESULT HandlerClient::Select(std::vector<std::wstring> paths, bool offersDrop) {
    ComPtr<IDataObject> data;
    *data.Receive() = DropDataObject::Create(std::move(paths), offersDrop);
    return m_init->Initialize(nullptr, data.Get(), nullptr);
}

HRESULT HandlerClient::Query(HMENU menu, UINT flags, UINT position, UINT firstId, UINT lastId) {
    return m_menu->QueryContextMenu(menu, position, firstId, lastId, flags);
}

HRESULT HandlerClient::Invoke(const char* verb) {
    CMINVOKECOMMANDINFO invocation = {};
    invocation.cbSize = sizeof invocation;
    invocation.hwnd = Owner();
    invocation.lpVerb = verb ? verb : MAKEINTRESOURCEA(0);
    invocation.nShow = SW_SHOWNORMAL;
    return m_menu->InvokeCommand(&invocation);
}

PopupMenu::PopupMenu(const std::vector<UINT>& ids) : m_menu(::CreatePopupMenu()) {
    for (UINT id : ids)
        ::AppendMenuW(m_menu, MF_STRING, id, (L"Item " + std::to_wstring(id)).c_str());
}

std::vector<std::wstring> PopupMenu::Items() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < ::GetMenuItemCount(m_menu); ++i) {
        wchar_t text[256] = {};
        ::GetMenuStringW(m_menu, i, text, 256, MF_BYPOSITION);
        const bool grayed = (::GetMenuState(m_menu, i, MF_BYPOSITION) & MF_GRAYED) != 0;
        items.push_back(std::to_wstring(::GetMenuItemID(m_menu, i)) + L" " + text + (grayed ? L" (grayed)" : L""));
    }
    return items;
}
