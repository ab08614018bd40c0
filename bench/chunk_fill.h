#pragma once

#include <cstdint>

// Writes one buffer of kFormatChunkSectors sectors over the first `sectors`
// sectors of a file, chunk by chunk from sector 0 with plain pwrite calls; the
// last chunk may be shorter. Throws std::system_error when a write fails.
void FillWithChunk(int fd, const std::uint8_t* chunk, std::uint32_t sectors);
