#pragma once

#include <cstddef>
#include <cstdint>

// Where a card's sectors are kept while it is formatted: an image file or a
// whole block device, opened once and held exclusively for writing. Every
// transfer moves all the bytes asked for or throws MediumError.
class CardMedium {
public:
    virtual ~CardMedium() = default;

    // True while this process holds the medium exclusively for writing.
    virtual bool IsHeld() const = 0;
    virtual void Read(std::uint64_t offset, void* buffer, std::size_t bytes) const = 0;
    virtual void Write(std::uint64_t offset, const void* buffer, std::size_t bytes) = 0;
};
