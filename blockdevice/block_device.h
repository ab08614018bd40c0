#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "aligned_buffer.h"
#include "card_medium.h"
#include "unique_fd.h"

// A whole block device opened for a format: for reading and writing,
// exclusively (O_EXCL, so that it is refused while mounted, used as swap,
// stacked on or opened exclusively by another program) and past the page
// cache (O_DIRECT, so that a failing write is reported with its sector,
// and a read returns what the medium holds). Failures throw MediumError.
class BlockDevice : public CardMedium {
public:
    explicit BlockDevice(const std::string& path);
    BlockDevice(const BlockDevice&) = delete;
    BlockDevice& operator=(const BlockDevice&) = delete;

    // The device number the open device has, to compare with what was checked.
    dev_t Number() const { return m_number; }
    std::uint64_t Bytes() const;
    bool IsReadOnly() const;

    bool IsHeld() const override { return true; }
    void Read(std::uint64_t offset, void* buffer, std::size_t bytes) const override;
    void Write(std::uint64_t offset, const void* buffer, std::size_t bytes) override;
    // Makes what was written durable, the device's own cache included.
    void Flush();
    // Drops what the kernel buffers of the device, so that what reads it
    // next, the partition scan included, sees the new contents. A user
    // without the right to do so (it takes CAP_SYS_ADMIN) loses nothing:
    // the writes went past the buffers and replaced what they held.
    void DropBuffers();
    // Asks the kernel to read the partition table again; 0 when it did, else
    // the reason it did not (EINVAL: it scans no partitions on this device).
    int RereadPartitions() noexcept;

private:
    UniqueFd m_device;
    dev_t m_number = 0;
    // Staging for transfers from and to the callers' unaligned buffers.
    mutable AlignedBuffer m_staging;
};
