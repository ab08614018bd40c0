#pragma once

#include <cstddef>
#include <cstdint>

// The first row of a table of size classes whose upper limit (inclusive)
// holds the value; past every limit, the last row.
template <typename Row, std::size_t N, typename Limit>
constexpr const Row& ClassRowFor(const Row (&rows)[N], Limit Row::*upTo, std::uint64_t value) {
    for (const Row& row : rows)
        if (value <= row.*upTo)
            return row;
    return rows[N - 1];
}
