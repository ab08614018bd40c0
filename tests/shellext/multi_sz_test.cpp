#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multi_sz.h"
#include "sd_markers.h"

namespace {

// A heap buffer of exactly the given characters, so that a read past its end
// is caught under the address sanitizer.
std::vector<wchar_t> Exactly(const std::wstring& characters) {
    return std::vector<wchar_t>(characters.begin(), characters.end());
}

TEST(MultiSz, FindsWholeEntriesIgnoringCaseWithinTheBound) {
    struct Case {
        const char* name;
        std::wstring list; // held in a buffer of exactly this size
        std::size_t bound; // kWholeBuffer: the buffer's size
        bool found;
    };
    constexpr std::size_t kWholeBuffer = 0;
    using namespace std::string_literals;
    const Case cases[] = {
        {"first entry", L"USBSTOR\\SD\0USBSTOR\\RAW\0\0"s, kWholeBuffer, true},
        {"later entry", L"USBSTOR\\DISK\0USBSTOR\\SD\0\0"s, kWholeBuffer, true},
        {"lower case", L"usbstor\\disk\0usbstor\\sd\0\0"s, kWholeBuffer, true},
        {"prefix only", L"USBSTOR\\SDX\0\0"s, kWholeBuffer, false},
        {"longer string", L"USBSTOR\\S\0\0"s, kWholeBuffer, false},
        {"empty list", L"\0\0"s, kWholeBuffer, false},
        {"after the closing empty entry", L"A\0\0USBSTOR\\SD\0\0"s, kWholeBuffer, false},
        {"entry beyond the bound", L"USBSTOR\\DISK\0USBSTOR\\SD\0\0"s, 13, false},
        {"entry cut by the bound", L"USBSTOR\\DISK\0USBSTOR\\SD\0\0"s, 20, false},
        // No terminators at all: the buffer ends inside an entry.
        {"unterminated buffer", L"USBSTOR\\DISK\0USBSTOR\\SDXXXX"s, kWholeBuffer, false},
        {"unterminated after a match", L"USBSTOR\\SD\0USBSTOR\\DISKXXXX"s, kWholeBuffer, true},
        {"one character, no terminator", L"U"s, kWholeBuffer, false},
    };
    for (const Case& c : cases) {
        const std::vector<wchar_t> buffer = Exactly(c.list);
        const std::size_t bound = c.bound == kWholeBuffer ? buffer.size() : c.bound;
        ASSERT_LE(bound, buffer.size()) << c.name;
        EXPECT_EQ(c.found, IsInMultiSz(buffer.data(), L"USBSTOR\\SD", bound)) << c.name;
    }
}

TEST(MultiSz, ComparesFirstEntriesWithinTheBound) {
    using namespace std::string_literals;
    const std::vector<wchar_t> first = Exactly(L"sd\\class_storage\0X\0\0"s);
    EXPECT_TRUE(IsFirstInMultiSz(first.data(), L"SD\\CLASS_STORAGE", first.size()));
    const std::vector<wchar_t> unterminated = Exactly(L"SD\\CLASS_STORAGE"s);
    EXPECT_FALSE(IsFirstInMultiSz(unterminated.data(), L"SD\\CLASS_STORAGE", unterminated.size()));
    const std::vector<wchar_t> empty = Exactly(L"\0\0"s);
    EXPECT_FALSE(IsFirstInMultiSz(empty.data(), L"SD\\CLASS_STORAGE", empty.size()));
}

TEST(SdMarkers, CompatibleIdsOfSdDisks) {
    struct Case {
        const char* name;
        std::wstring list;
        bool sd;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"SD class first", L"SD\\CLASS_STORAGE\0GenDisk\0\0"s, true},
        {"SD class second only", L"GenDisk\0SD\\CLASS_STORAGE\0\0"s, false},
        {"USB SD reader in lower case", L"usbstor\\disk\0usbstor\\sd\0\0"s, true},
        {"USB stick", L"USBSTOR\\Disk\0USBSTOR\\RAW\0GenDisk\0\0"s, false},
        {"empty", L"\0\0"s, false},
    };
    for (const Case& c : cases) {
        const std::vector<wchar_t> buffer = Exactly(c.list);
        EXPECT_EQ(c.sd, HasSdCompatibleId(buffer.data(), buffer.size())) << c.name;
    }
}

TEST(SdMarkers, SdMmcReaderIdsMatchCase) {
    EXPECT_TRUE(HasSdMmcMarker(L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\\1234"));
    EXPECT_TRUE(HasSdMmcMarker(L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD#MMC\\1234"));
    EXPECT_FALSE(HasSdMmcMarker(L"USBSTOR\\DISK&VEN_GENERIC&PROD_sd/mmc\\1234"));
    EXPECT_FALSE(HasSdMmcMarker(L"USBSTOR\\DISK&VEN_KINGSTON&PROD_DATATRAVELER\\1"));
    EXPECT_FALSE(HasSdMmcMarker(L""));
}

TEST(SdMarkers, CsdStructuresOneAndTwoAreKnown) {
    const struct {
        std::uint8_t byte14;
        bool known;
    } cases[] = {{0x00, true}, {0x40, true}, {0x3F, true}, {0x7F, true}, {0x80, false}, {0xC0, false}};
    for (const auto& c : cases) {
        std::uint8_t csd[16] = {};
        csd[14] = c.byte14;
        EXPECT_EQ(c.known, IsKnownCsdStructure(csd)) << int(c.byte14);
    }
}

} // namespace
