#include "card_image.h"

#include <windows.h>

#include "unique_handle.h"

namespace {

constexpr std::uint32_t kPatternBytes = 1 << 20;
constexpr std::uint32_t kBlockBytes = 1 << 20;
constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

UniqueHandle OpenForReading(const std::wstring& path) {
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool Seek(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

std::uint64_t Mix(std::uint64_t digest, std::uint8_t byte) {
    return (digest ^ byte) * kFnvPrime;
}

} // namespace

bool CardImage::Create(std::uint32_t sectors) const {
    const UniqueHandle file(
        ::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    const std::uint64_t size = std::uint64_t(sectors) * kSectorBytes;
    std::vector<std::uint8_t> pattern(static_cast<std::size_t>(size < kPatternBytes ? size : kPatternBytes));
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(0xA5 ^ (i / kSectorBytes));
    DWORD written = 0;
    return ::WriteFile(file.Get(), pattern.data(), static_cast<DWORD>(pattern.size()), &written, nullptr) &&
           written == pattern.size() && Seek(file.Get(), size) && ::SetEndOfFile(file.Get());
}

std::uint64_t CardImage::Digest(std::uint64_t offset) const {
    const UniqueHandle file = OpenForReading(m_path);
    LARGE_INTEGER size;
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size) || !Seek(file.Get(), offset))
        return 0;
    std::uint64_t digest = kFnvOffset;
    for (int shift = 0; shift < 64; shift += 8)
        digest = Mix(digest, static_cast<std::uint8_t>(static_cast<std::uint64_t>(size.QuadPart) >> shift));
    std::vector<std::uint8_t> block(kBlockBytes);
    DWORD got = 0;
    while (::ReadFile(file.Get(), block.data(), kBlockBytes, &got, nullptr) && got > 0)
        for (DWORD i = 0; i < got; ++i)
            digest = Mix(digest, block[i]);
    return digest;
}

std::vector<std::uint8_t> CardImage::Read(std::uint64_t offset, std::uint32_t count) const {
    const UniqueHandle file = OpenForReading(m_path);
    std::vector<std::uint8_t> bytes(count);
    DWORD got = 0;
    if (!file.IsValid() || !Seek(file.Get(), offset) || !::ReadFile(file.Get(), bytes.data(), count, &got, nullptr))
        got = 0;
    bytes.resize(got);
    return bytes;
}
