#include "reported_geometry.h"

namespace {

// The CHS conventions of memory cards: a capacity takes the first class whose
// cylinders hold it. Small cards have tracks of 16 or 32 sectors; from 256 MiB
// on, tracks have 63 and the heads double every 1,024 cylinders, as in the
// BIOS's LBA-assisted translation, up to 255 heads with no cylinder limit.
struct GeometryClass {
    std::uint32_t cylinders;
    TrackGeometry geometry;
};

constexpr GeometryClass kClasses[] = {
    {128, {2, 16}},    // 2 MiB
    {512, {2, 32}},    // 16 MiB
    {512, {4, 32}},    // 32 MiB
    {1024, {8, 32}},   // 128 MiB
    {1024, {16, 32}},  // 256 MiB
    {1024, {16, 63}},  // 504 MiB
    {1024, {32, 63}},  // 1,008 MiB
    {1024, {64, 63}},  // 2,016 MiB
    {1024, {128, 63}}, // 4,032 MiB
};

constexpr TrackGeometry kLargest = {255, 63};

} // namespace

TrackGeometry ReportedGeometry(std::uint64_t capacitySectors) {
    for (const GeometryClass& c : kClasses)
        if (capacitySectors <= std::uint64_t(c.cylinders) * c.geometry.heads * c.geometry.sectorsPerTrack)
            return c.geometry;
    return kLargest;
}
