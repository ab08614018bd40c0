#pragma once

#include <cstdint>

// The ceiling of a ÷ b for b > 0.
constexpr std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}
