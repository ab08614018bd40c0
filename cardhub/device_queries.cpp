#include "device_queries.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "sd_card_disk.h"

static_assert(IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS == 0x560000, "volume extents request");
static_assert(IOCTL_STORAGE_GET_DEVICE_NUMBER == 0x2D1080, "storage device number request");
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == 0x2D1400, "storage property request");
static_assert(IOCTL_STORAGE_GET_MEDIA_TYPES_EX == 0x2D0C04, "media types request");
static_assert(IOCTL_STORAGE_CHECK_VERIFY2 == 0x2D0800, "medium check, no data rights needed");
static_assert(IOCTL_DISK_GET_LENGTH_INFO == 0x7405C, "disk length request, read right needed");
static_assert(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX == 0x700A0, "geometry request");
static_assert(IOCTL_DISK_IS_WRITABLE == 0x70024, "write-protect query");
static_assert(sizeof(VOLUME_DISK_EXTENTS) == 32 && offsetof(VOLUME_DISK_EXTENTS, Extents) == 8,
              "the extents' count, then 8-byte aligned extents");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == 28, "bus type of the device descriptor");
static_assert(sizeof(GET_MEDIA_TYPES) == 40, "one media record behind the count");

namespace {

// The most disks a volume is looked for on; a volume that lies on more is no card's either.
constexpr DWORD kMaxExtents = 8;
// Room for the device descriptor with all its strings.
constexpr DWORD kDescriptorBytes = 4096;
// The geometry and the disk size that follows it.
constexpr DWORD kGeometryBytes = offsetof(DISK_GEOMETRY_EX, Data);

bool Request(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) {
    returned = 0;
    return ::DeviceIoControl(device, code, const_cast<void*>(in), inSize, out, outSize, &returned, nullptr) != FALSE;
}

UniqueHandle Open(const std::wstring& path, DWORD access) {
    return UniqueHandle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

// The NUL-terminated string a descriptor's offset field names within the answer; empty for none.
std::string DescriptorText(const std::uint8_t* answer, DWORD returned, DWORD offset) {
    if (offset == 0 || offset >= returned)
        return std::string();
    const char* text = reinterpret_cast<const char*>(answer + offset);
    return std::string(text, strnlen(text, returned - offset));
}

} // namespace

UniqueHandle OpenForQueries(const std::wstring& path) {
    return Open(path, 0);
}

UniqueHandle OpenForReading(const std::wstring& path) {
    return Open(path, GENERIC_READ);
}

std::wstring VolumePath(std::uint32_t driveNumber) {
    return {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(L'@' + driveNumber), L':'};
}

std::wstring PhysicalDrivePath(std::uint32_t diskNumber) {
    return L"\\\\.\\PhysicalDrive" + std::to_wstring(diskNumber);
}

std::optional<std::vector<std::uint32_t>> VolumeDisks(HANDLE volume) {
    alignas(VOLUME_DISK_EXTENTS) std::uint8_t answer[offsetof(VOLUME_DISK_EXTENTS, Extents) +
                                                     kMaxExtents * sizeof(DISK_EXTENT)] = {};
    DWORD returned = 0;
    if (!Request(volume, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, answer, sizeof answer, returned) ||
        returned < sizeof(VOLUME_DISK_EXTENTS))
        return std::nullopt;
    const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(answer);
    // Only extents the answer holds count; a larger count would read past it.
    const DWORD given = (returned - offsetof(VOLUME_DISK_EXTENTS, Extents)) / sizeof(DISK_EXTENT);
    if (extents->NumberOfDiskExtents == 0 || extents->NumberOfDiskExtents > given)
        return std::nullopt;
    std::vector<std::uint32_t> disks;
    for (DWORD i = 0; i < extents->NumberOfDiskExtents; ++i)
        disks.push_back(extents->Extents[i].DiskNumber);
    return disks;
}

std::optional<std::uint32_t> DiskNumberOf(HANDLE device) {
    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    if (!Request(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, returned) ||
        returned < sizeof number || number.DeviceType != FILE_DEVICE_DISK)
        return std::nullopt;
    return number.DeviceNumber;
}

std::optional<DiskDescriptor> QueryDescriptor(HANDLE disk) {
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(STORAGE_DEVICE_DESCRIPTOR) std::uint8_t answer[kDescriptorBytes] = {};
    DWORD returned = 0;
    if (!Request(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer, sizeof answer, returned) ||
        returned < offsetof(STORAGE_DEVICE_DESCRIPTOR, RawPropertiesLength))
        return std::nullopt;
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer);
    DiskDescriptor facts;
    facts.bus = static_cast<std::uint32_t>(descriptor->BusType);
    facts.removableMedia = descriptor->RemovableMedia != FALSE;
    facts.vendor = DescriptorText(answer, returned, descriptor->VendorIdOffset);
    facts.product = DescriptorText(answer, returned, descriptor->ProductIdOffset);
    return facts;
}

std::optional<MediumFacts> QueryMedium(HANDLE device) {
    GET_MEDIA_TYPES types = {};
    DWORD returned = 0;
    if (!Request(device, IOCTL_STORAGE_GET_MEDIA_TYPES_EX, nullptr, 0, &types, sizeof types, returned) ||
        returned < sizeof types || types.MediaInfoCount == 0)
        return std::nullopt;
    const auto& info = types.MediaInfo[0].DeviceSpecific.RemovableDiskInfo;
    MediumFacts facts;
    facts.floppy = IsFloppyMediaType(static_cast<std::uint32_t>(info.MediaType));
    facts.writeProtected = (info.MediaCharacteristics & MEDIA_WRITE_PROTECTED) != 0;
    return facts;
}

bool HasMedium(HANDLE device) {
    DWORD returned = 0;
    return Request(device, IOCTL_STORAGE_CHECK_VERIFY2, nullptr, 0, nullptr, 0, returned);
}

std::optional<std::uint64_t> DiskLength(HANDLE disk) {
    GET_LENGTH_INFORMATION length = {};
    DWORD returned = 0;
    if (!Request(disk, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length, returned) ||
        returned < sizeof length || length.Length.QuadPart < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length.Length.QuadPart);
}

std::optional<std::uint64_t> GeometryDiskSize(HANDLE disk) {
    alignas(DISK_GEOMETRY_EX) std::uint8_t answer[kGeometryBytes] = {};
    DWORD returned = 0;
    if (!Request(disk, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, answer, sizeof answer, returned) ||
        returned < kGeometryBytes)
        return std::nullopt;
    LARGE_INTEGER size;
    std::memcpy(&size, answer + offsetof(DISK_GEOMETRY_EX, DiskSize), sizeof size);
    if (size.QuadPart < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool RefusesWrites(HANDLE volume) {
    DWORD returned = 0;
    return !Request(volume, IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0, returned) &&
           ::GetLastError() == ERROR_WRITE_PROTECT;
}

std::vector<std::uint32_t> DisksHolding(const std::wstring& path) {
    wchar_t mountPoint[MAX_PATH] = {};
    wchar_t volumeName[MAX_PATH] = {};
    if (!::GetVolumePathNameW(path.c_str(), mountPoint, MAX_PATH) ||
        !::GetVolumeNameForVolumeMountPointW(mountPoint, volumeName, MAX_PATH))
        return {};
    // The volume is opened by its GUID name without the closing backslash.
    std::wstring volume(volumeName);
    if (!volume.empty() && volume.back() == L'\\')
        volume.pop_back();
    const UniqueHandle device = OpenForQueries(volume);
    if (!device.IsValid())
        return {};
    return VolumeDisks(device.Get()).value_or(std::vector<std::uint32_t>());
}
