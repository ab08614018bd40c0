#include "messages.h"

#include <cstdio>

#include "error_object.h"
#include "resource.h"
#include "win_app.h"

std::wstring LoadResourceString(UINT id) {
    // With a zero length LoadStringW hands out a pointer to the resource itself.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

int ShowMessage(HWND owner, UINT id, UINT style) {
    const std::wstring text = LoadResourceString(id);
    const std::wstring caption = LoadResourceString(IDS_CAPTION);
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

std::uint32_t ComposeErrorCode(const ErrorObject& error) {
    // Fields are OR-ed unmasked: a location above 255 reaches into the origin's
    // byte and a code above 0xFFFF into the location's.
    const std::uint32_t origin = static_cast<std::uint32_t>(error.Origin());
    const std::uint32_t location = static_cast<std::uint32_t>(error.Location());
    return (((origin << 8) | location) << 16) | static_cast<std::uint32_t>(error.Code());
}

void ReportError(const ErrorObject& error) {
    const std::wstring format = LoadResourceString(IDS_ERR_UNEXPECTED);
    wchar_t text[256];
    std::swprintf(text, sizeof text / sizeof text[0], format.c_str(), ComposeErrorCode(error));
    if (CWinApp* app = AfxGetApp())
        app->DoMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    else
        ::MessageBoxW(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}
