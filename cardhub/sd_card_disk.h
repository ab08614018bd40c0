#pragma once

#include <cstdint>
#include <string_view>

// What makes a disk one that holds an SD card, from what its physical drive
// says of itself. The numbers are the system's STORAGE_BUS_TYPE and
// MEDIA_TYPE values, which these rules name without the system's headers.

// The buses the rules know by name.
constexpr std::uint32_t kBusUsb = 7;
constexpr std::uint32_t kBusSd = 12;
constexpr std::uint32_t kBusMmc = 13;

// How a disk stands to the rules.
enum class DiskKind {
    kSdHost,        // a slot of the SD bus (or MMC): its card answers SD commands
    kUsbCardReader, // a removable USB disk whose product string names a card reader
    kUsbRemovable,  // any other removable USB disk: an SD card disk only if the device tree marks it
    kOther,         // any other bus, or a USB disk of fixed media: never an SD card disk
};

DiskKind ClassifyDisk(std::uint32_t bus, bool removableMedia, std::string_view product);

// The product string of a card reader's disk, as its INQUIRY data gives it:
// compared without the spaces that pad it and without regard to ASCII case.
bool IsCardReaderProduct(std::string_view product);

// The card readers this library knows: what their disks report as product,
// whatever their vendor string.
struct CardReaderProduct {
    const char* product;
    const char* seenFrom; // the vendor string that readers of it are known to report
};

inline constexpr CardReaderProduct kCardReaderProducts[] = {
    {"SD/MMC", "Generic-"},
    {"SD/MMC/MS PRO", "Generic-"},
    {"MicroSD", "Generic-"},
    {"SD/MMC CRW", "Generic-"},
};

// A floppy disk's medium, which no card is.
bool IsFloppyMediaType(std::uint32_t mediaType);

// On a USB reader, where the card's registers cannot be read, a card counts
// as high capacity above this many 512-byte sectors (2 GiB).
constexpr std::uint64_t kMaxStandardCapacitySectors = 4194304;
