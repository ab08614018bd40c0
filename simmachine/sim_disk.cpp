#include "sim_disk.h"

DWORD SimDisk::Read(std::uint64_t first, std::uint64_t count, std::uint8_t* out) {
    if (IsPulled())
        return ERROR_DEVICE_NOT_CONNECTED;
    if (!InRange(first, count))
        return ERROR_SECTOR_NOT_FOUND;
    return m_store->Read(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count), out);
}

DWORD SimDisk::Write(std::uint64_t first, std::uint64_t count, const std::uint8_t* in) {
    if (IsPulled())
        return ERROR_DEVICE_NOT_CONNECTED;
    if (m_bWriteProtected)
        return ERROR_WRITE_PROTECT;
    if (!InRange(first, count))
        return ERROR_SECTOR_NOT_FOUND;
    const DWORD error = m_store->Write(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count), in);
    if (error == NO_ERROR)
        ++m_writes;
    return error;
}
