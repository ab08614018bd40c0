#include "sd_device_manager.h"

#include <windows.h>

#include <string>

#include "error_object.h"

namespace {

const wchar_t kLibraryName[] = L"CARDHUB.DLL";

// A library found through the search path could be planted in the current
// folder or on the PATH and would run with the formatter's rights: look only
// beside the program and in the system folder.
HMODULE LoadFromTrustedFolders() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::wstring own(path, length);
        own.erase(own.find_last_of(L'\\') + 1);
        if (HMODULE module = ::LoadLibraryExW((own + kLibraryName).c_str(), nullptr,
                                              LOAD_WITH_ALTERED_SEARCH_PATH))
            return module;
    }
    const UINT systemLength = ::GetSystemDirectoryW(path, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH)
        return nullptr;
    return ::LoadLibraryExW((std::wstring(path, systemLength) + L"\\" + kLibraryName).c_str(),
                            nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void ThrowOnFailure(std::int32_t result, std::int32_t location) {
    if (result != 0)
        throw ErrorObject(kOriginCore, location, result);
}

} // namespace

SDDeviceManager::SDDeviceManager() : m_hModule(LoadFromTrustedFolders()) {
    if (!m_hModule)
        throw ErrorObject(kOriginCore, kLocLoadLibrary, kErrLoadLibrary);

    // Every name is resolved first; the first one missing, in this order, names the error.
    struct Entry {
        const char* name;
        FARPROC* slot;
        std::int32_t location;
    };
    const Entry entries[] = {
        {"DDSysInit", reinterpret_cast<FARPROC*>(&m_pfnSysInit), 71},
        {"DDSysFini", reinterpret_cast<FARPROC*>(&m_pfnSysFini), 72},
        {"DDInit", reinterpret_cast<FARPROC*>(&m_pfnInit), 73},
        {"DDFini", reinterpret_cast<FARPROC*>(&m_pfnFini), 74},
        {"DDIdentify", reinterpret_cast<FARPROC*>(&m_pfnIdentify), 75},
        {"DDReadPT", reinterpret_cast<FARPROC*>(&m_pfnReadPT), 76},
        {"DDWritePT", reinterpret_cast<FARPROC*>(&m_pfnWritePT), 77},
        {"DDChkSDCard", reinterpret_cast<FARPROC*>(&m_pfnChkSDCard), 79},
        {"DDEnumSDDrive", reinterpret_cast<FARPROC*>(&m_pfnEnumSDDrive), 80},
        {"DDLockDrive", reinterpret_cast<FARPROC*>(&m_pfnLockDrive), 81},
        {"DDUnlockDrive", reinterpret_cast<FARPROC*>(&m_pfnUnlockDrive), 82},
        {"DDSecureIdentify", reinterpret_cast<FARPROC*>(&m_pfnSecureIdentify), 83},
    };
    for (const Entry& entry : entries)
        *entry.slot = ::GetProcAddress(m_hModule.Get(), entry.name);
    for (const Entry& entry : entries)
        if (!*entry.slot)
            throw ErrorObject(kOriginCore, entry.location, kErrGeneral);

    ThrowOnFailure(m_pfnSysInit(), kLocSysInit);
    m_bInitialized = true;
}

SDDeviceManager::~SDDeviceManager() {
    if (m_bInitialized && m_pfnSysFini() != 0)
        m_hModule.Release(); // a library that refused to finish stays loaded
}

void SDDeviceManager::Finalize() {
    if (!m_bInitialized)
        return;
    m_bInitialized = false;
    const std::int32_t result = m_pfnSysFini();
    if (result != 0) {
        m_hModule.Release();
        throw ErrorObject(kOriginCore, kLocSysFini, result);
    }
    m_hModule.Reset();
}

void SDDeviceManager::Init(std::uint32_t* handle, int driveNumber) {
    ThrowOnFailure(m_pfnInit(handle, static_cast<std::uint16_t>(driveNumber)), kLocInit);
}

void SDDeviceManager::Identify(SDCardInfo& card, std::uint32_t handle) {
    const auto identify = [&] {
        return m_pfnIdentify(&card.totalSectors, &card.eraseSectorSize, &card.cylinders,
                             &card.heads, &card.bytesPerSector, &card.sectorsPerTrack,
                             &card.readBlockLength, &card.deviceSize, &card.deviceSizeMultiplier,
                             card.reserved1, card.reserved2, handle);
    };
    if (identify() != 0)
        ThrowOnFailure(identify(), kLocIdentify);
}

void SDDeviceManager::SecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle) {
    ThrowOnFailure(m_pfnSecureIdentify(protectedSectors, handle), kLocSecureIdentify);
}

void SDDeviceManager::Fini(std::uint32_t handle) {
    ThrowOnFailure(m_pfnFini(handle), kLocFini);
}

void SDDeviceManager::ChkSDCard(int driveNumber, std::uint16_t* status) {
    ThrowOnFailure(m_pfnChkSDCard(static_cast<std::uint32_t>(driveNumber), status), kLocChkSDCard);
}

void SDDeviceManager::EnumSDDrive(std::uint32_t* mask) {
    ThrowOnFailure(m_pfnEnumSDDrive(mask, 0), kLocEnumSDDrive);
}

int SDDeviceManager::LockDrive(std::uint32_t handle) {
    const std::int32_t result = m_pfnLockDrive(handle);
    if (result == kDDLockRefused)
        return 1;
    ThrowOnFailure(result, kLocLockDrive);
    return 0;
}

void SDDeviceManager::UnlockDrive(std::uint32_t handle) {
    ThrowOnFailure(m_pfnUnlockDrive(handle), kLocUnlockDrive);
}

void SDDeviceManager::ReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector,
                             std::uint32_t handle) {
    ThrowOnFailure(m_pfnReadPT(buffer, count, firstSector, handle), kLocReadPT);
}

void SDDeviceManager::WritePT(const void* buffer, std::uint32_t count, std::uint32_t firstSector,
                              std::uint32_t handle) {
    // The library takes a plain buffer pointer for both directions; it does not write to it.
    ThrowOnFailure(m_pfnWritePT(const_cast<void*>(buffer), count, firstSector, handle), kLocWritePT);
}
