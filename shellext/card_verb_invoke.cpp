#include "card_verb.h"

#include <shellapi.h>

#include <optional>
#include <string>

#include "com_barrier.h"

namespace {

// How the formatter's window starts.
constexpr int kFormatterShowCommand = SW_HIDE;

} // namespace

STDMETHODIMP CCARDVERB::InvokeCommand(CMINVOKECOMMANDINFO* invocation) noexcept {
    return ComBarrier([&]() -> HRESULT {
        if (invocation == nullptr)
            return E_INVALIDARG;
        // The one item is command offset 0; verb strings name nothing of ours.
        if (reinterpret_cast<UINT_PTR>(invocation->lpVerb) != 0)
            return S_OK;
        // The item is only offered on drive roots, and only a drive letter goes to the formatter.
        if (!IsDriveRoot(m_szPath))
            return S_OK;
        std::wstring modulePath;
        if (FAILED(TheComModule().GetModulePath(&modulePath)))
            return S_OK;
        const std::optional<std::wstring> formatter = FormatterPath(modulePath);
        if (!formatter)
            return S_OK;
        // The formatter runs on its own: its start is not waited for, nor is a failure reported.
        ::ShellExecuteW(invocation->hwnd, nullptr, formatter->c_str(), DriveArgument(m_szPath).c_str(), nullptr,
                        kFormatterShowCommand);
        return S_OK;
    });
}
