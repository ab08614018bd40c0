#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sector.h"

// A card held in an image file, for a scenario's "disk N file PATH".
class CardImage {
public:
    explicit CardImage(std::wstring path) : m_path(std::move(path)) {}

    // Makes the file anew: a card of this many sectors whose first MiB, where
    // a format writes first, holds a pattern no format writes, and zeros after
    // it, left sparse.
    bool Create(std::uint32_t sectors) const;

    // A digest of the bytes from the offset to the end of the file, and of the
    // file's size: equal digests mean nothing there changed.
    std::uint64_t Digest(std::uint64_t offset = 0) const;

    // The bytes at the offset; shorter when the file ends sooner.
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint32_t count) const;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};
