#pragma once

#include <cstdint>
#include <cstring>

// Fields on the card are little-endian whatever the host is.
inline void PutLE16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLE32(std::uint8_t* p, std::uint32_t v) {
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}

inline void PutLE64(std::uint8_t* p, std::uint64_t v) {
    PutLE32(p, static_cast<std::uint32_t>(v));
    PutLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint32_t GetLE16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

inline std::uint32_t GetLE32(const std::uint8_t* p) {
    return GetLE16(p) | (GetLE16(p + 2) << 16);
}

inline std::uint64_t GetLE64(const std::uint8_t* p) {
    return GetLE32(p) | (std::uint64_t(GetLE32(p + 4)) << 32);
}

inline void PutText(std::uint8_t* p, const char* text, std::size_t length) {
    std::memcpy(p, text, length);
}
