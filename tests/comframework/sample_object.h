#pragma once

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "com_object.h"

// {5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}
constexpr CLSID kSampleClsid = {0x5c0f3e8a, 0x1b2d, 0x4e6f, {0x9a, 0x7b, 0x8c, 0x9d, 0x0e, 0x1f, 0x2a, 0x3b}};
// {6D1A4F9B-2C3E-4F70-8B8C-9DAE1F203B4C}
constexpr CLSID kThrowingClsid = {0x6d1a4f9b, 0x2c3e, 0x4f70, {0x8b, 0x8c, 0x9d, 0xae, 0x1f, 0x20, 0x3b, 0x4c}};

// A small class of the framework's kind: two interfaces, one of them (IPersist)
// reached through another (IPersistStream), and a method whose body throws.
class CSample : public ComObjectRoot, public IPersistStream, public IOleWindow {
public:
    CSample() { ++s_live; }
    ~CSample() { --s_live; }

    static HRESULT UpdateRegistry(bool) { return S_OK; }

    COM_BEGIN_INTERFACE_MAP(CSample)
        COM_INTERFACE_ENTRY(IPersistStream)
        COM_INTERFACE_ENTRY2(IPersist, IPersistStream)
        COM_INTERFACE_ENTRY(IOleWindow)
    COM_END_INTERFACE_MAP()

    STDMETHODIMP GetClassID(CLSID* clsid) override {
        *clsid = kSampleClsid;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
    // Throws no memory when entering, anything else when leaving.
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override {
        return ComBarrier([enter]() -> HRESULT {
            if (enter)
                throw std::bad_alloc();
            throw std::runtime_error("help");
        });
    }

    // Objects alive now.
    static inline std::atomic<int> s_live{0};
};

// A class whose construction fails: with no memory or with something else.
class CThrowingSample : public ComObjectRoot, public IPersist {
public:
    CThrowingSample() {
        if (s_noMemory)
            throw std::bad_alloc();
        throw std::runtime_error("construction");
    }

    static HRESULT UpdateRegistry(bool) { return S_OK; }

    COM_BEGIN_INTERFACE_MAP(CThrowingSample)
        COM_INTERFACE_ENTRY(IPersist)
    COM_END_INTERFACE_MAP()

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }

    static inline bool s_noMemory = true;
};

// An outer object that aggregates one inner object: it answers IUnknown
// itself and hands every other interface to the inner one. Counts its references.
class TestOuter : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    ULONG refs = 1;
    IUnknown* inner = nullptr;
};
