#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unique_handle.h"

// The questions the device manager asks of volumes and disks, each one
// request; a request the system refuses answers nothing. None of them
// changes anything on a device.

// Opens a volume ("\\.\E:" or a volume GUID path without its backslash) or a
// physical drive for requests that need no right to its data.
UniqueHandle OpenForQueries(const std::wstring& path);
// The same with the right to read, which the length request needs.
UniqueHandle OpenForReading(const std::wstring& path);

// "\\.\E:" and "\\.\PhysicalDrive1".
std::wstring VolumePath(std::uint32_t driveNumber);
std::wstring PhysicalDrivePath(std::uint32_t diskNumber);

// The disk numbers a volume lies on, in its extents' order.
std::optional<std::vector<std::uint32_t>> VolumeDisks(HANDLE volume);

// A volume's or disk's storage device number, if it is a disk's.
std::optional<std::uint32_t> DiskNumberOf(HANDLE device);

// What a physical drive says of itself.
struct DiskDescriptor {
    std::uint32_t bus = 0; // STORAGE_BUS_TYPE
    bool removableMedia = false;
    std::string vendor;    // as given, spaces and all
    std::string product;
};
std::optional<DiskDescriptor> QueryDescriptor(HANDLE disk);

// What the drive's media types say of the medium.
struct MediumFacts {
    bool floppy = false;
    bool writeProtected = false;
};
std::optional<MediumFacts> QueryMedium(HANDLE device);

// Whether a medium is in the drive (IOCTL_STORAGE_CHECK_VERIFY2).
bool HasMedium(HANDLE device);

// The disk's size in bytes from its length; from its geometry.
std::optional<std::uint64_t> DiskLength(HANDLE disk);
std::optional<std::uint64_t> GeometryDiskSize(HANDLE disk);

// True only when the write-protect query is refused for write protection.
bool RefusesWrites(HANDLE volume);

// The disks of the volume that holds a folder or file, by its path; none
// when the path lies on no volume the system knows.
std::vector<std::uint32_t> DisksHolding(const std::wstring& path);
