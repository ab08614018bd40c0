#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "le_bytes.h"

// Where the fields of the records at the start of a card live: the partition
// table in sector 0, the boot sector with its BIOS parameter block (BPB), and
// the FAT32 FSInfo sector. Offsets count from the start of the record's
// sector; numbers are little-endian, text is padded, never terminated.

// A little-endian number of Bytes bytes.
template <std::size_t Bytes>
struct NumberField {
    std::size_t offset;
};
using ByteField = NumberField<1>;
using WordField = NumberField<2>;
using DwordField = NumberField<4>;
using QwordField = NumberField<8>;

// What a number field holds: 64 bits for the 8-byte fields, else 32.
template <std::size_t Bytes>
using FieldValue = std::conditional_t<Bytes == 8, std::uint64_t, std::uint32_t>;

// A run of Bytes bytes: text or a byte sequence.
template <std::size_t Bytes>
struct BytesField {
    std::size_t offset;
};

template <std::size_t Bytes>
void PutField(std::uint8_t* record, NumberField<Bytes> field, FieldValue<Bytes> value) {
    static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8);
    if constexpr (Bytes == 1)
        record[field.offset] = static_cast<std::uint8_t>(value);
    else if constexpr (Bytes == 2)
        PutLE16(record + field.offset, value);
    else if constexpr (Bytes == 4)
        PutLE32(record + field.offset, value);
    else
        PutLE64(record + field.offset, value);
}

template <std::size_t Bytes>
FieldValue<Bytes> GetField(const std::uint8_t* record, NumberField<Bytes> field) {
    static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8);
    if constexpr (Bytes == 1)
        return record[field.offset];
    else if constexpr (Bytes == 2)
        return GetLE16(record + field.offset);
    else if constexpr (Bytes == 4)
        return GetLE32(record + field.offset);
    else
        return GetLE64(record + field.offset);
}

// Text of exactly the field's length: the literal's terminator is not written.
template <std::size_t Bytes>
void PutField(std::uint8_t* record, BytesField<Bytes> field, const char (&text)[Bytes + 1]) {
    PutText(record + field.offset, text, Bytes);
}

template <std::size_t Bytes>
void PutField(std::uint8_t* record, BytesField<Bytes> field, const std::uint8_t (&bytes)[Bytes]) {
    std::memcpy(record + field.offset, bytes, Bytes);
}

// The last two bytes of a partition table, a boot sector (exFAT's too) and an FSInfo sector.
constexpr WordField kBootSignature{0x1FE};
constexpr std::uint32_t kBootSignatureValue = 0xAA55; // 0x55, then 0xAA

// Sector 0: the master boot record with four partition entries.
namespace Mbr {

constexpr std::size_t kPartitionTable = 0x1BE;
constexpr std::size_t kPartitionEntryBytes = 16;
constexpr std::size_t kPartitionEntries = 4;

// Where entry 0 to 3 starts in the sector.
constexpr std::size_t PartitionEntry(std::size_t index) {
    return kPartitionTable + index * kPartitionEntryBytes;
}

// A CHS address as an entry stores it.
struct ChsFields {
    ByteField head;
    ByteField sector;   // bits 0-5; bits 8-9 of the cylinder in bits 6-7
    ByteField cylinder; // bits 0-7
};

// Offsets inside one partition entry.
constexpr ByteField kBootIndicator{0x0};
constexpr ChsFields kStartingChs{{0x1}, {0x2}, {0x3}};
constexpr ByteField kSystemId{0x4}; // the partition type
constexpr ChsFields kEndingChs{{0x5}, {0x6}, {0x7}};
constexpr DwordField kRelativeSectors{0x8}; // the partition's first sector
constexpr DwordField kTotalSectors{0xC};

constexpr std::uint8_t kInactive = 0x00;
constexpr std::uint8_t kActive = 0x80;

// Partition types of FAT volumes.
constexpr std::uint8_t kPartitionFat12 = 0x01;
constexpr std::uint8_t kPartitionFat16 = 0x04;         // below 65,536 sectors
constexpr std::uint8_t kPartitionHuge = 0x06;          // FAT16 of 65,536 sectors or more
constexpr std::uint8_t kPartitionFat32 = 0x0B;
constexpr std::uint8_t kPartitionFat32Xint13 = 0x0C;   // FAT32 reached by LBA only
constexpr std::uint8_t kPartitionXint13 = 0x0E;        // FAT16 reached by LBA only
constexpr std::uint8_t kPartitionExFat = 0x07;

} // namespace Mbr

// The boot sector's opening and the BPB that every FAT type shares.
namespace BootSector {

constexpr BytesField<3> kJumpBoot{0x00};
constexpr BytesField<8> kOemName{0x03};
constexpr WordField kBytesPerSector{0x0B};
constexpr ByteField kSectorsPerCluster{0x0D};
constexpr WordField kReservedSectors{0x0E};
constexpr ByteField kNumberOfFats{0x10};
constexpr WordField kRootEntries{0x11};       // 0 on FAT32
constexpr WordField kTotalSectors16{0x13};    // 0 when the count needs 32 bits
constexpr ByteField kMediaDescriptor{0x15};
constexpr WordField kSectorsPerFat16{0x16};   // 0 on FAT32
constexpr WordField kSectorsPerTrack{0x18};
constexpr WordField kNumberOfHeads{0x1A};
constexpr DwordField kHiddenSectors{0x1C};    // sectors in front of the partition
constexpr DwordField kTotalSectors32{0x20};   // 0 when the 16-bit field holds the count

// First bytes of an x86 near and short jump, one of which opens a boot sector.
constexpr std::uint8_t kNearJump = 0xE9;
constexpr std::uint8_t kShortJump = 0xEB;

constexpr std::uint8_t kFixedMedia = 0xF8;

// The largest count the 16-bit total-sectors field holds.
constexpr std::uint32_t kMaxTotalSectors16 = 0xFFFF;

} // namespace BootSector

// The extended BPB: FAT12/16 place it right behind the common BPB, FAT32
// behind its own fields.
struct ExtendedBpbFields {
    ByteField driveNumber;
    ByteField reserved;
    ByteField bootSignature; // kExtendedBootSignature: the next three fields are valid
    DwordField volumeId;     // the volume serial number
    BytesField<11> volumeLabel;
    BytesField<8> fileSystemType;
};

constexpr ExtendedBpbFields kFat16ExtendedBpb{{0x24}, {0x25}, {0x26}, {0x27}, {0x2B}, {0x36}};
constexpr ExtendedBpbFields kFat32ExtendedBpb{{0x40}, {0x41}, {0x42}, {0x43}, {0x47}, {0x52}};

constexpr std::uint8_t kExtendedBootSignature = 0x29;

// The FAT32 fields between the common BPB and the extended BPB.
namespace Fat32Bpb {

constexpr DwordField kSectorsPerFat32{0x24};
constexpr WordField kExtFlags{0x28};           // 0: every FAT copy kept in step
constexpr WordField kFileSystemVersion{0x2A};
constexpr DwordField kRootCluster{0x2C};
constexpr WordField kFsInfoSector{0x30};       // relative to the boot sector
constexpr WordField kBackupBootSector{0x32};   // relative to the boot sector

} // namespace Fat32Bpb

// The FAT32 FSInfo sector: free-space hints kept beside the FAT.
namespace FsInfo {

constexpr DwordField kLeadSignature{0x000};
constexpr DwordField kStructSignature{0x1E4};
constexpr DwordField kFreeCount{0x1E8};
constexpr DwordField kNextFree{0x1EC};

constexpr std::uint32_t kLeadSignatureValue = 0x41615252;   // "RRaA"
constexpr std::uint32_t kStructSignatureValue = 0x61417272; // "rrAa"
// In the free count and the next-free hint: not known.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

} // namespace FsInfo
