#pragma once

#include <windows.h>

#include <string>

#include "registrar_script.h"

// Applies a registrar script (registrar_script.h) to the registry, writing
// its entries (doRegister true) or removing them. The first failing registry
// call ends it with its error as an HRESULT; what was done before stays. A
// script that does not parse fails with HRESULT_FROM_WIN32(ERROR_INVALID_DATA)
// before any key is touched.
HRESULT RunRegistrarScript(const std::wstring& script, const ScriptReplacements& replacements,
                           bool doRegister) noexcept;

// The same for the script held as resource id, type "REGISTRY", of module:
// UTF-8 text (a byte-order mark is skipped) or UTF-16 with its mark.
HRESULT RunRegistrarResource(HMODULE module, UINT resourceId, const ScriptReplacements& replacements,
                             bool doRegister) noexcept;
