#pragma once

#include <cstdint>

#include "dd_functions.h"
#include "sd_card_info.h"
#include "unique_module.h"

// Binds the device manager library and turns every nonzero DD result into a
// thrown ErrorObject (origin 0, the call's location, the result as code).
class SDDeviceManager {
public:
    // Loads the library from the program's folder or the system folder only,
    // resolves its functions and initialises it.
    SDDeviceManager();
    SDDeviceManager(const SDDeviceManager&) = delete;
    SDDeviceManager& operator=(const SDDeviceManager&) = delete;
    // Finalises and unloads the library if Finalize has not; errors are lost.
    virtual ~SDDeviceManager();

    // Finalises the library and unloads it; a failure throws and leaves the
    // library loaded.
    void Finalize();

    void Init(std::uint32_t* handle, int driveNumber);
    // Tries twice before it throws.
    void Identify(SDCardInfo& card, std::uint32_t handle);
    void SecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle);
    void Fini(std::uint32_t handle);
    void ChkSDCard(int driveNumber, std::uint16_t* status);
    void EnumSDDrive(std::uint32_t* mask);
    // 0 when locked, 1 when another program holds the drive.
    int LockDrive(std::uint32_t handle);
    void UnlockDrive(std::uint32_t handle);
    void ReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle);
    void WritePT(const void* buffer, std::uint32_t count, std::uint32_t firstSector,
                 std::uint32_t handle);

private:
    UniqueModule m_hModule;
    bool m_bInitialized = false;
    DDSysInitFn m_pfnSysInit = nullptr;
    DDSysFiniFn m_pfnSysFini = nullptr;
    DDInitFn m_pfnInit = nullptr;
    DDFiniFn m_pfnFini = nullptr;
    DDIdentifyFn m_pfnIdentify = nullptr;
    DDTransferFn m_pfnReadPT = nullptr;
    DDTransferFn m_pfnWritePT = nullptr;
    DDChkSDCardFn m_pfnChkSDCard = nullptr;
    DDEnumSDDriveFn m_pfnEnumSDDrive = nullptr;
    DDHandleFn m_pfnLockDrive = nullptr;
    DDHandleFn m_pfnUnlockDrive = nullptr;
    DDSecureIdentifyFn m_pfnSecureIdentify = nullptr;
};

// Where the binding throws.
enum : std::int32_t {
    kLocLoadLibrary = 52,
    kLocSysInit = 87,
    kLocSysFini = 98,
    kLocInit = 114,
    kLocFini = 120,
    kLocIdentify = 137,
    kLocReadPT = 143,
    kLocWritePT = 149,
    kLocEnumSDDrive = 165,
    kLocChkSDCard = 174,
    kLocLockDrive = 186,
    kLocUnlockDrive = 194,
    kLocSecureIdentify = 200,
};
