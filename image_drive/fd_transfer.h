#pragma once

#include <cstddef>
#include <cstdint>

// Move every byte asked for at a byte offset of an open file or device,
// retrying short transfers and interrupted calls. A failure throws
// MediumError at the given location with the system's reason (0 when the
// transfer stopped short without one) and the sector it stopped in.
void ReadAt(int fd, void* buffer, std::size_t bytes, std::uint64_t offset, std::int32_t location);
void WriteAt(int fd, const void* buffer, std::size_t bytes, std::uint64_t offset, std::int32_t location);
