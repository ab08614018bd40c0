#pragma once

#include <windows.h>

// The calling thread's last error as an HRESULT; E_FAIL when a failing call
// left none, so that a failure never reads as S_OK.
inline HRESULT HResultFromLastError() {
    DWORD error = ::GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}
