#include "sd_drive_2000.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "card_geometry.h"
#include "card_limits.h"
#include "error_object.h"
#include "sector.h"
#include "transfer_buffer.h"

static_assert(IOCTL_STORAGE_GET_DEVICE_NUMBER == 0x2D1080, "storage device number request");
static_assert(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX == 0x700A0, "geometry request");
static_assert(FSCTL_LOCK_VOLUME == 0x90018 && FSCTL_UNLOCK_VOLUME == 0x9001C, "lock requests");
static_assert(FSCTL_DISMOUNT_VOLUME == 0x90020, "dismount request");
static_assert(IOCTL_DISK_UPDATE_PROPERTIES == 0x70140, "partition table re-read request");

namespace {

HANDLE OpenDevice(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_NO_BUFFERING, nullptr);
}

bool Control(HANDLE device, DWORD code, void* out = nullptr, DWORD outSize = 0) {
    DWORD returned = 0;
    return ::DeviceIoControl(device, code, nullptr, 0, out, outSize, &returned, nullptr) != FALSE;
}

// Moves the drive's position to a byte offset; the transfer's location names a failure.
void Seek(HANDLE device, std::uint64_t offset, std::int32_t location) {
    LONG high = static_cast<LONG>(offset >> 32);
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(device, static_cast<LONG>(offset), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        throw ErrorObject(kOriginCore, location, kErrGeneral);
}

} // namespace

SDDrive2000::SDDrive2000(SDDeviceManager* deviceManager, int driveNumber)
    : SDManagedDrive(deviceManager, driveNumber) {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (::GetVersionExW(&version))
        m_bWindows2000 = version.dwMajorVersion == 5 && version.dwMinorVersion == 0;

    // Only the identification needs the device manager.
    OpenCard();
    CloseCard();

    // Handles opened below are closed by their owners if a later step throws.
    const wchar_t volumePath[] = {L'\\', L'\\', L'.', L'\\', DriveLetter(), L':', L'\0'};
    m_hVolume.Reset(OpenDevice(volumePath));
    if (!m_hVolume.IsValid())
        throw ErrorObject(kOriginCore, kLocOpenVolume, kErrOpenDevice);

    STORAGE_DEVICE_NUMBER number = {};
    if (!Control(m_hVolume.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number))
        throw ErrorObject(kOriginCore, kLocDeviceNumber, kErrDeviceControl);
    m_nPhysicalDrive = number.DeviceNumber;

    m_hPhysicalDrive.Reset(OpenDevice(L"\\\\.\\PhysicalDrive" + std::to_wstring(m_nPhysicalDrive)));
    if (!m_hPhysicalDrive.IsValid())
        throw ErrorObject(kOriginCore, kLocOpenPhysicalDrive, kErrOpenDevice);

    // Room for the geometry and the disk size that follows it.
    std::uint8_t answer[40] = {};
    if (!Control(m_hPhysicalDrive.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, answer, sizeof answer))
        throw ErrorObject(kOriginCore, kLocDriveGeometry, kErrDeviceControl);
    LARGE_INTEGER diskSize;
    std::memcpy(&diskSize, answer + offsetof(DISK_GEOMETRY_EX, DiskSize), sizeof diskSize);
    // A larger disk is taken at the size the partition table can address.
    const std::uint64_t diskSectors = static_cast<std::uint64_t>(diskSize.QuadPart) / kSectorBytes;
    m_cardInfo.totalSectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(diskSectors, kMaxAddressableSectors));

    // FAT32 layouts get the geometry the system gives such disks.
    if (m_cardInfo.totalSectors > kMaxFat16CardSectors) {
        const CardGeometry geometry = Fat32Geometry(m_cardInfo.totalSectors);
        m_cardInfo.sectorsPerTrack = geometry.sectorsPerTrack;
        m_cardInfo.heads = geometry.heads;
        m_cardInfo.bytesPerSector = kSectorBytes;
    }
    RequireGeometry();
}

int SDDrive2000::IsNotReady() {
    return m_hPhysicalDrive.IsValid() && m_hVolume.IsValid() ? 0 : 1;
}

int SDDrive2000::Lock() {
    if (m_bLocked)
        return 0;
    // A lock taken on the physical drive stays until Unlock or the handles close.
    if (!Control(m_hPhysicalDrive.Get(), FSCTL_LOCK_VOLUME) || !Control(m_hVolume.Get(), FSCTL_LOCK_VOLUME))
        return 1;
    m_bLocked = 1;
    return 0;
}

void SDDrive2000::Unlock() {
    // The run is over: its transfers' staging buffer goes.
    m_staging.Reset();
    if (m_bLocked) {
        // The system re-reads the partition table (Windows 2000 cannot be
        // asked) and mounts the volume afresh from the new boot sector.
        if (!m_bWindows2000)
            Control(m_hPhysicalDrive.Get(), IOCTL_DISK_UPDATE_PROPERTIES);
        Control(m_hVolume.Get(), FSCTL_DISMOUNT_VOLUME);
        Control(m_hVolume.Get(), FSCTL_UNLOCK_VOLUME);
        Control(m_hPhysicalDrive.Get(), FSCTL_UNLOCK_VOLUME);
    }
    m_bLocked = 0;
}

void* SDDrive2000::Staging(std::uint32_t size, std::int32_t location) {
    if (m_staging.Size() < size)
        m_staging.Reset(size);
    if (!m_staging)
        throw ErrorObject(kOriginCore, location, kErrGeneral);
    return m_staging.Get();
}

// A page-aligned buffer is moved as it is; any other goes through the staging buffer.
void SDDrive2000::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    const std::uint32_t size = m_cardInfo.bytesPerSector * count;
    void* target = IsTransferAligned(buffer) ? buffer : Staging(size, kLocReadBuffer);
    Seek(m_hPhysicalDrive.Get(), std::uint64_t(firstSector) * m_cardInfo.bytesPerSector, kLocReadFile);
    DWORD done = 0;
    if (!::ReadFile(m_hPhysicalDrive.Get(), target, size, &done, nullptr) || done != size)
        throw ErrorObject(kOriginCore, kLocReadFile, kErrGeneral);
    if (target != buffer)
        std::memcpy(buffer, target, size);
}

void SDDrive2000::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    const std::uint32_t size = m_cardInfo.bytesPerSector * count;
    const void* source = buffer;
    if (!IsTransferAligned(buffer)) {
        void* staging = Staging(size, kLocWriteBuffer);
        std::memcpy(staging, buffer, size);
        source = staging;
    }
    Seek(m_hPhysicalDrive.Get(), std::uint64_t(firstSector) * m_cardInfo.bytesPerSector, kLocWriteFile);
    DWORD done = 0;
    if (!::WriteFile(m_hPhysicalDrive.Get(), source, size, &done, nullptr) || done != size)
        throw ErrorObject(kOriginCore, kLocWriteFile, kErrGeneral);
}
