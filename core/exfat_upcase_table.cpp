#include "exfat_upcase_table.h"

#include <cstddef>

#include "le_bytes.h"

namespace {

// The characters whose upper case is another one: count characters from
// first on, step apart, each mapped to itself plus offset. Every other
// character is its own upper case.
struct CaseRun {
    std::uint32_t first;
    std::uint32_t count;
    std::int32_t offset;
    std::uint32_t step;
};

constexpr CaseRun kCaseRuns[] = {
    {0x0061, 26, -32, 1}, {0x00E0, 23, -32, 1}, {0x00F8, 7, -32, 1}, {0x00FF, 1, 121, 1}, {0x0101, 24, -1, 2},
    {0x0133, 3, -1, 2}, {0x013A, 8, -1, 2}, {0x014B, 23, -1, 2}, {0x017A, 3, -1, 2}, {0x0180, 1, 195, 1},
    {0x0183, 2, -1, 2}, {0x0188, 1, -1, 1}, {0x018C, 1, -1, 1}, {0x0192, 1, -1, 1}, {0x0195, 1, 97, 1},
    {0x0199, 1, -1, 1}, {0x019A, 1, 163, 1}, {0x019E, 1, 130, 1}, {0x01A1, 3, -1, 2}, {0x01A8, 1, -1, 1},
    {0x01AD, 1, -1, 1}, {0x01B0, 1, -1, 1}, {0x01B4, 2, -1, 2}, {0x01B9, 1, -1, 1}, {0x01BD, 1, -1, 1},
    {0x01BF, 1, 56, 1}, {0x01C6, 1, -2, 1}, {0x01C9, 1, -2, 1}, {0x01CC, 1, -2, 1}, {0x01CE, 8, -1, 2},
    {0x01DD, 1, -79, 1}, {0x01DF, 9, -1, 2}, {0x01F3, 1, -2, 1}, {0x01F5, 1, -1, 1}, {0x01F9, 20, -1, 2},
    {0x0223, 9, -1, 2}, {0x023A, 1, 10795, 1}, {0x023C, 1, -1, 1}, {0x023E, 1, 10792, 1}, {0x0242, 1, -1, 1},
    {0x0247, 5, -1, 2}, {0x0253, 1, -210, 1}, {0x0254, 1, -206, 1}, {0x0256, 2, -205, 1}, {0x0259, 1, -202, 1},
    {0x025B, 1, -203, 1}, {0x0260, 1, -205, 1}, {0x0263, 1, -207, 1}, {0x0268, 1, -209, 1}, {0x0269, 1, -211, 1},
    {0x026B, 1, 10743, 1}, {0x026F, 1, -211, 1}, {0x0272, 1, -213, 1}, {0x0275, 1, -214, 1}, {0x027D, 1, 10727, 1},
    {0x0280, 1, -218, 1}, {0x0283, 1, -218, 1}, {0x0288, 1, -218, 1}, {0x0289, 1, -69, 1}, {0x028A, 2, -217, 1},
    {0x028C, 1, -71, 1}, {0x0292, 1, -219, 1}, {0x037B, 3, 130, 1}, {0x03AC, 1, -38, 1}, {0x03AD, 3, -37, 1},
    {0x03B1, 17, -32, 1}, {0x03C2, 1, -31, 1}, {0x03C3, 9, -32, 1}, {0x03CC, 1, -64, 1}, {0x03CD, 2, -63, 1},
    {0x03D9, 12, -1, 2}, {0x03F2, 1, 7, 1}, {0x03F8, 1, -1, 1}, {0x03FB, 1, -1, 1}, {0x0430, 32, -32, 1},
    {0x0450, 16, -80, 1}, {0x0461, 17, -1, 2}, {0x048B, 27, -1, 2}, {0x04C2, 7, -1, 2}, {0x04CF, 1, -15, 1},
    {0x04D1, 34, -1, 2}, {0x0561, 38, -48, 1}, {0x1D7D, 1, 3814, 1}, {0x1E01, 75, -1, 2}, {0x1EA1, 45, -1, 2},
    {0x1F00, 8, 8, 1}, {0x1F10, 6, 8, 1}, {0x1F20, 8, 8, 1}, {0x1F30, 8, 8, 1}, {0x1F40, 6, 8, 1},
    {0x1F51, 4, 8, 2}, {0x1F60, 8, 8, 1}, {0x1F70, 2, 74, 1}, {0x1F72, 4, 86, 1}, {0x1F76, 2, 100, 1},
    {0x1F78, 2, 128, 1}, {0x1F7A, 2, 112, 1}, {0x1F7C, 2, 126, 1}, {0x1F80, 8, 8, 1}, {0x1F90, 8, 8, 1},
    {0x1FA0, 8, 8, 1}, {0x1FB0, 2, 8, 1}, {0x1FB3, 1, 9, 1}, {0x1FCC, 1, -9, 1}, {0x1FD0, 2, 8, 1},
    {0x1FE0, 2, 8, 1}, {0x1FE5, 1, 7, 1}, {0x1FFC, 1, -9, 1}, {0x214E, 1, -28, 1}, {0x2170, 16, -16, 1},
    {0x2184, 1, -1, 1}, {0x24D0, 26, -26, 1}, {0x2C30, 47, -48, 1}, {0x2C61, 1, -1, 1}, {0x2C68, 3, -1, 2},
    {0x2C76, 1, -1, 1}, {0x2C81, 50, -1, 2}, {0x2D00, 38, -7264, 1}, {0xFF41, 26, -32, 1},
};

constexpr std::uint32_t kCharacters = 0x10000;
constexpr std::uint16_t kCompressedRun = 0xFFFF;
// Runs of characters that map to themselves are compressed from this length
// on; the recommended table compresses its four runs of 843 characters and
// more, and none of 337 or fewer.
constexpr std::uint32_t kMinCompressedRun = 512;

constexpr std::uint32_t LastOf(const CaseRun& run) {
    return run.first + (run.count - 1) * run.step;
}

// The table is read from front to back: each run after the one before it.
constexpr bool RunsInOrder() {
    for (std::size_t i = 1; i < sizeof kCaseRuns / sizeof kCaseRuns[0]; ++i)
        if (kCaseRuns[i].first <= LastOf(kCaseRuns[i - 1]))
            return false;
    return true;
}
static_assert(RunsInOrder(), "the case runs must be in order and apart");

// The run that holds c or, failing that, the first after it; null past the last.
const CaseRun* RunFrom(std::uint32_t c) {
    for (const CaseRun& run : kCaseRuns)
        if (LastOf(run) >= c)
            return &run;
    return nullptr;
}

std::uint16_t UpperOf(std::uint32_t c) {
    const CaseRun* run = RunFrom(c);
    if (run && c >= run->first && (c - run->first) % run->step == 0)
        return static_cast<std::uint16_t>(std::int32_t(c) + run->offset);
    return static_cast<std::uint16_t>(c);
}

// The first character from c on whose upper case is another one, or kCharacters.
std::uint32_t NextCased(std::uint32_t c) {
    const CaseRun* run = RunFrom(c);
    if (!run)
        return kCharacters;
    if (c <= run->first)
        return run->first;
    return run->first + (c - run->first + run->step - 1) / run->step * run->step;
}

void PutWord(std::vector<std::uint8_t>& table, std::uint16_t word) {
    table.resize(table.size() + 2);
    PutLE16(table.data() + table.size() - 2, word);
}

} // namespace

std::vector<std::uint8_t> CompressedUpcaseTable() {
    std::vector<std::uint8_t> table;
    for (std::uint32_t c = 0; c < kCharacters;) {
        const std::uint32_t cased = NextCased(c);
        if (cased - c >= kMinCompressedRun) {
            PutWord(table, kCompressedRun);
            PutWord(table, static_cast<std::uint16_t>(cased - c));
            c = cased;
        } else {
            PutWord(table, UpperOf(c));
            ++c;
        }
    }
    return table;
}
