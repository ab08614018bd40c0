#pragma once

#include <windows.h>

class CWnd;

// One entry of a window class's message table. Commands and control
// notifications are WM_COMMAND entries with the control id and the
// notification code; every other entry names its message alone.
struct MessageEntry {
    UINT message;
    UINT id;   // control or command id for WM_COMMAND, else 0
    UINT code; // notification code for WM_COMMAND, else 0
    // Calls the handler on the window and returns the message's result.
    LRESULT (*handler)(CWnd& window, WPARAM wParam, LPARAM lParam);
};

// A class's table and the table of the class it derives from, searched after it.
struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries; // ends with an entry whose handler is null
};

// In the class declaration.
#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const MessageMap* GetThisMessageMap();     \
    const MessageMap* GetMessageMap() const override;

// In the class's source file. The entries' handlers are captureless lambdas
// that cast the window to the class and call its member.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                \
    const MessageMap* theClass::GetMessageMap() const {                      \
        return GetThisMessageMap();                                           \
    }                                                                         \
    const MessageMap* theClass::GetThisMessageMap() {                         \
        using ThisClass = theClass;                                           \
        using BaseClass = baseClass;                                          \
        static const MessageEntry entries[] = {
#define END_MESSAGE_MAP()                                                     \
            {0, 0, 0, nullptr}};                                              \
        static const MessageMap map = {BaseClass::GetThisMessageMap(), entries}; \
        return &map;                                                          \
    }

// The handler of one entry, with the window as the class of the table.
#define CARDWELL_HANDLER(body) \
    [](CWnd& window, WPARAM wParam, LPARAM lParam) -> LRESULT { \
        ThisClass& self = static_cast<ThisClass&>(window);      \
        (void)self; (void)wParam; (void)lParam;                 \
        body                                                    \
    }

#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, CARDWELL_HANDLER(self.OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)},
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, CARDWELL_HANDLER(self.OnPaint(); return 0;)},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, CARDWELL_HANDLER(return reinterpret_cast<LRESULT>(self.OnQueryDragIcon());)},
#define ON_WM_DEVICECHANGE() \
    {WM_DEVICECHANGE, 0, 0, CARDWELL_HANDLER( \
        return self.OnDeviceChange(static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam));)},
#define ON_WM_QUERYENDSESSION() \
    {WM_QUERYENDSESSION, 0, 0, CARDWELL_HANDLER(return self.OnQueryEndSession();)},
#define ON_WM_HELPINFO() \
    {WM_HELP, 0, 0, CARDWELL_HANDLER(return self.OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));)},
// A message whose handler takes both parameters and gives the result.
#define ON_MESSAGE(message, memberFxn) \
    {message, 0, 0, CARDWELL_HANDLER(return self.memberFxn(wParam, lParam);)},
// A message whose handler takes nothing and gives nothing.
#define ON_MESSAGE_VOID(message, memberFxn) \
    {message, 0, 0, CARDWELL_HANDLER(self.memberFxn(); return 0;)},
// A control's notification, handled by a member that takes nothing.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, id, code, CARDWELL_HANDLER(self.memberFxn(); return 0;)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
