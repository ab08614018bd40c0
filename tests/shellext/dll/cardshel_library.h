#pragma once

#include <windows.h>

#include <string>

#include "unique_module.h"

// The extension of this process's architecture, bin/CARDSHEL.dll or
// bin/CARDSHEL64.dll, loaded into the test process as a COM client's
// CoGetClassObject would load it, with its four exports.
class CardshelLibrary {
public:
    CardshelLibrary();

    bool IsLoaded() const { return static_cast<bool>(m_module); }
    HMODULE Module() const { return m_module.Get(); }

    HRESULT CanUnloadNow() const;
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const;
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;

private:
    FARPROC Export(const char* name) const;

    UniqueModule m_module;
};

// Where the shipped build put the extension of this process's architecture.
std::wstring CardshelPath();
