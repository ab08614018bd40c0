#include "drive_check.h"

#include "device_queries.h"
#include "drv_check_dev_io_ctrl.h"
#include "sd_card_disk.h"
#include "sd_drive_detection.h"
#include "sector.h"

namespace {

// "E:\" for drive 5.
std::wstring DriveRoot(std::uint32_t driveNumber) {
    return {static_cast<wchar_t>(L'@' + driveNumber), L':', L'\\'};
}

// A folder the system names, or empty when it names none that fits.
template <typename Query>
std::wstring SystemFolder(Query query) {
    wchar_t path[MAX_PATH];
    const UINT length = query(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// How the card of a disk that passed the other checks is reached, if it is an SD card's.
std::optional<CardPath> CardPathOf(const DiskDescriptor& disk, const std::wstring& root) {
    switch (ClassifyDisk(disk.bus, disk.removableMedia, disk.product)) {
    case DiskKind::kSdHost:
        return CardPath::kSdHost;
    case DiskKind::kUsbCardReader:
        return CardPath::kUsbReader;
    case DiskKind::kUsbRemovable:
        // A reader this library does not know by name, marked in the device tree as the shell extension finds it.
        if (SdManager::IsVolumeOnSDDisk(root.c_str()))
            return CardPath::kUsbReader;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

ExcludedDisks::ExcludedDisks(HMODULE library) {
    const std::wstring folders[] = {
        SystemFolder([](LPWSTR path, UINT size) { return ::GetSystemWindowsDirectoryW(path, size); }),
        SystemFolder([](LPWSTR path, UINT size) { return ::GetSystemDirectoryW(path, size); }),
        ModulePath(library),
    };
    for (const std::wstring& folder : folders)
        if (!folder.empty())
            for (const std::uint32_t disk : DisksHolding(folder))
                m_disks.insert(disk);
    // A disk that holds a fixed volume is a hard disk, whatever else it holds.
    for (std::uint32_t drive = kFirstVolumeDrive; drive <= kLastDrive; ++drive) {
        if (::GetDriveTypeW(DriveRoot(drive).c_str()) != DRIVE_FIXED)
            continue;
        const UniqueHandle volume = OpenForQueries(VolumePath(drive));
        if (!volume.IsValid())
            continue;
        for (const std::uint32_t disk : VolumeDisks(volume.Get()).value_or(std::vector<std::uint32_t>()))
            m_disks.insert(disk);
    }
}

std::optional<SdCardDrive> CheckSdCardDrive(std::uint32_t driveNumber, const ExcludedDisks& excluded) {
    // A: and B: are the floppy drives' letters.
    if (!IsVolumeDrive(driveNumber) || ::GetDriveTypeW(DriveRoot(driveNumber).c_str()) != DRIVE_REMOVABLE)
        return std::nullopt;
    const UniqueHandle volume = OpenForQueries(VolumePath(driveNumber));
    if (!volume.IsValid())
        return std::nullopt;
    const std::optional<MediumFacts> medium = QueryMedium(volume.Get());
    if (medium && medium->floppy)
        return std::nullopt;
    // One disk, and the volume's device is that disk's.
    const std::optional<std::vector<std::uint32_t>> disks = VolumeDisks(volume.Get());
    if (!disks || disks->size() != 1)
        return std::nullopt;
    const std::uint32_t disk = disks->front();
    if (DiskNumberOf(volume.Get()) != disk || excluded.Contains(disk))
        return std::nullopt;

    const UniqueHandle physical = OpenForReading(PhysicalDrivePath(disk));
    if (!physical.IsValid())
        return std::nullopt;
    const std::optional<DiskDescriptor> descriptor = QueryDescriptor(physical.Get());
    if (!descriptor)
        return std::nullopt;
    const std::optional<CardPath> path = CardPathOf(*descriptor, DriveRoot(driveNumber));
    // An empty slot, or a disk of no sectors, holds no card to format.
    const std::optional<std::uint64_t> length = DiskLength(physical.Get());
    if (!path || !length || *length < kSectorBytes)
        return std::nullopt;

    SdCardDrive found = {};
    found.volume.driveNumber = driveNumber;
    CDrvCheck_DevIoCtrl checker;
    if (!checker.GetVolumeName(found.volume))
        return std::nullopt;
    found.diskNumber = disk;
    found.path = *path;
    return found;
}
