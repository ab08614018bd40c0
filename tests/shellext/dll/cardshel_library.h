#pragma once

#include <windows.h>

#include <string>

#include "unique_module.h"

// bin/CARDSHEL.dll loaded into the test process as a COM client's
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

// The folder of this test program, where the build puts the shipped DLL.
std::wstring CardshelPath();
