#include "file_disk.h"

#include <algorithm>
#include <vector>

#include "file_io.h"
#include "host_path.h"

namespace {
constexpr std::uint32_t kCopySectors = 2048;
}

std::unique_ptr<FileDisk> FileDisk::Open(const std::wstring& path) {
    const std::wstring full = PlainFilePath(path);
    std::uint64_t size = 0;
    if (full.empty() || !IsRegularFile(full, size) || size == 0 || size % kSectorBytes != 0 ||
        size / kSectorBytes > 0xFFFFFFFFu)
        return nullptr;
    // No other writer while the machine owns the image.
    UniqueHandle file(::CreateFileW(full.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return nullptr;
    return std::unique_ptr<FileDisk>(new FileDisk(std::move(file), static_cast<std::uint32_t>(size / kSectorBytes)));
}

DWORD FileDisk::Read(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    if (const DWORD error = SeekTo(m_file.Get(), std::uint64_t(first) * kSectorBytes))
        return error;
    return ReadExactly(m_file.Get(), out, count * kSectorBytes);
}

DWORD FileDisk::Write(std::uint32_t first, std::uint32_t count, const std::uint8_t* in) {
    if (const DWORD error = SeekTo(m_file.Get(), std::uint64_t(first) * kSectorBytes))
        return error;
    return WriteExactly(m_file.Get(), in, count * kSectorBytes);
}

DWORD FileDisk::SaveTo(HANDLE file) {
    std::vector<std::uint8_t> block(std::size_t(kCopySectors) * kSectorBytes);
    for (std::uint64_t first = 0; first < m_sectors; first += kCopySectors) {
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kCopySectors, m_sectors - first));
        if (const DWORD error = Read(static_cast<std::uint32_t>(first), count, block.data()))
            return error;
        if (const DWORD error = WriteExactly(file, block.data(), count * kSectorBytes))
            return error;
    }
    return NO_ERROR;
}

DWORD FileDisk::Flush() {
    return ::FlushFileBuffers(m_file.Get()) ? NO_ERROR : ::GetLastError();
}
