#pragma once

#include <cstdint>

// The sector every count and number of the format core is measured in; cards
// that report other sizes are rescaled when they are identified.
constexpr std::uint32_t kSectorBytes = 512;
