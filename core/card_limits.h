#pragma once

#include <cstdint>

// The largest user area the FAT12/FAT16 layout takes; larger cards get FAT32.
constexpr std::uint32_t kMaxFat16CardSectors = 4153344;

// The most sectors a partition table can address; larger disks count as this.
constexpr std::uint32_t kMaxAddressableSectors = 0xFFFFFFFFu;

// Cluster counts that every FAT driver reads as one type. Drivers draw the
// lines one cluster apart (some count 4,085 as FAT16 and 65,525 as FAT32,
// others as FAT12 and FAT16), so layouts keep off both border counts.
constexpr std::uint32_t kMaxFat12Clusters = 4084;
constexpr std::uint32_t kMinFat16Clusters = 4086;
constexpr std::uint32_t kMinFat32Clusters = 65526;

// SDHC's largest card, (32 GiB - 80 MiB): its largest C_SIZE, 0xFF5F, plus
// one, times 1,024. Larger cards are SDXC cards, which the SD rules give exFAT.
constexpr std::uint32_t kMaxSdhcCardSectors = 66945024;

// The largest card the formatter's dialog takes (32 GB class); larger cards
// are refused there.
constexpr std::uint32_t kMaxDialogCardSectors = kMaxSdhcCardSectors;
