// Which disks hold SD cards, by their bus, removable-media flag and product
// string, and which media types are floppies.
#include <gtest/gtest.h>

#include "sd_card_disk.h"

namespace {

TEST(SdCardDisk, TheBusAndTheProductDecide) {
    const struct {
        std::uint32_t bus;
        bool removable;
        const char* product;
        DiskKind kind;
    } cases[] = {
        {kBusSd, true, "SD04G", DiskKind::kSdHost},
        {kBusMmc, true, "", DiskKind::kSdHost},
        // The SD bus needs no flag: its slots hold cards.
        {kBusSd, false, "", DiskKind::kSdHost},
        // USB card readers pad their INQUIRY product with spaces.
        {kBusUsb, true, "SD/MMC          ", DiskKind::kUsbCardReader},
        {kBusUsb, true, "SD/MMC/MS PRO   ", DiskKind::kUsbCardReader},
        {kBusUsb, true, "MicroSD", DiskKind::kUsbCardReader},
        {kBusUsb, true, "sd/mmc crw", DiskKind::kUsbCardReader},
        {kBusUsb, true, "SD/MMC CRW X", DiskKind::kUsbRemovable},
        {kBusUsb, true, "SD", DiskKind::kUsbRemovable},
        {kBusUsb, true, "Flash Disk      ", DiskKind::kUsbRemovable},
        {kBusUsb, true, "Compact Flash   ", DiskKind::kUsbRemovable},
        // A USB disk of fixed media is a hard disk, even one that names a reader.
        {kBusUsb, false, "SD/MMC", DiskKind::kOther},
        // Every other bus is never an SD card's: ATA, SATA, SCSI, RAID, NVMe,
        // Spaces, Virtual, FileBackedVirtual, unknown.
        {3, true, "SD/MMC", DiskKind::kOther},
        {11, true, "SD/MMC", DiskKind::kOther},
        {1, true, "SD/MMC", DiskKind::kOther},
        {8, true, "SD/MMC", DiskKind::kOther},
        {17, true, "SD/MMC", DiskKind::kOther},
        {16, true, "SD/MMC", DiskKind::kOther},
        {14, true, "SD/MMC", DiskKind::kOther},
        {15, true, "SD/MMC", DiskKind::kOther},
        {0, true, "SD/MMC", DiskKind::kOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyDisk(c.bus, c.removable, c.product), c.kind)
            << "bus " << c.bus << " removable " << c.removable << " \"" << c.product << '"';
}

TEST(SdCardDisk, EveryKnownReaderProductIsOne) {
    for (const CardReaderProduct& reader : kCardReaderProducts)
        EXPECT_TRUE(IsCardReaderProduct(reader.product)) << reader.product;
    EXPECT_FALSE(IsCardReaderProduct(""));
    EXPECT_FALSE(IsCardReaderProduct("   "));
}

TEST(SdCardDisk, FloppyMediaAreTheFloppyTypesOnly) {
    const struct {
        std::uint32_t type;
        bool floppy;
    } cases[] = {
        {0, false},  // Unknown
        {1, true},   // F5_1Pt2_512
        {2, true},   // F3_1Pt44_512
        {10, true},  // F5_160_512
        {11, false}, // RemovableMedia
        {12, false}, // FixedMedia
        {13, true},  // F3_120M_512
        {25, true},  // F3_32M_512
        {26, false},
        {0x20, false}, // DDS_4mm, a tape
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFloppyMediaType(c.type), c.floppy) << c.type;
}

} // namespace
