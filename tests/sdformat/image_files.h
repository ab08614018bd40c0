#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Bytes the same for the same seed, none of the sizes zero-filled.
Bytes RandomBytes(std::size_t count, unsigned seed);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t count);
Bytes ReadWholeFile(const std::string& path);
// Sets the file's size, leaving a hole where it grows; creates it if missing.
void ResizeFile(const std::string& path, std::uint64_t bytes);

// The first partition as sector 0 of an image describes it.
struct PartitionEntry {
    std::uint64_t start;
    std::uint64_t sectors;
};
PartitionEntry ReadPartitionEntry(const std::string& image);

// What a failed run must leave as it was: kind, size, allocation and the
// first MiB of a file.
struct FileState {
    bool exists = false;
    bool regular = false;
    std::uint64_t size = 0;
    std::uint64_t allocatedBytes = 0;
    Bytes head;

    bool operator==(const FileState& other) const;
};
FileState SnapshotFile(const std::string& path);

// Copies length bytes from offset in source into a new file dest, reading
// only the parts of source that hold data, so that holes stay holes.
void CopyRangeSparse(const std::string& source, std::uint64_t offset, std::uint64_t length,
                     const std::string& dest);
