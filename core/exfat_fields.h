#pragma once

#include <cstddef>
#include <cstdint>

#include "system_area_fields.h"

// Where the fields of an exFAT volume's own records live: the boot region
// (boot sector, extended boot sectors, checksum sector), the FAT's fixed
// entries and the root directory's entries. Offsets count from the start of
// the record; numbers are little-endian, as on every FAT volume.

namespace ExFat {

// The boot region: twelve sectors from the volume's start, then the same
// twelve again as its backup.
constexpr std::uint32_t kBootRegionSectors = 12;
constexpr std::uint32_t kExtendedBootSectors = 8;   // sectors 1 to 8
constexpr std::uint32_t kOemParametersSector = 9;    // ten empty parameter records: zeros
constexpr std::uint32_t kChecksumSector = 11;        // sectors 0 to 10 are summed
constexpr std::uint32_t kBackupBootRegion = 12;

// The last four bytes of each extended boot sector.
constexpr std::uint32_t kExtendedBootSignatureValue = 0xAA550000; // 00 00 55 AA

// The main (and backup) boot sector.
namespace Boot {

constexpr BytesField<3> kJumpBoot{0x00};
constexpr BytesField<8> kFileSystemName{0x03};
constexpr std::size_t kMustBeZero = 0x0B;           // 53 bytes where FAT keeps its BPB
constexpr std::size_t kMustBeZeroBytes = 53;
constexpr QwordField kPartitionOffset{0x40};        // the partition's first sector on the medium
constexpr QwordField kVolumeLength{0x48};
constexpr DwordField kFatOffset{0x50};              // from the volume's start
constexpr DwordField kFatLength{0x54};
constexpr DwordField kClusterHeapOffset{0x58};      // from the volume's start
constexpr DwordField kClusterCount{0x5C};
constexpr DwordField kFirstClusterOfRootDirectory{0x60};
constexpr DwordField kVolumeSerialNumber{0x64};
constexpr WordField kFileSystemRevision{0x68};
constexpr WordField kVolumeFlags{0x6A};             // left out of the boot checksum
constexpr ByteField kBytesPerSectorShift{0x6C};
constexpr ByteField kSectorsPerClusterShift{0x6D};
constexpr ByteField kNumberOfFats{0x6E};
constexpr ByteField kDriveSelect{0x6F};
constexpr ByteField kPercentInUse{0x70};            // left out of the boot checksum
constexpr std::size_t kBootCode = 0x78;
constexpr std::size_t kBootCodeBytes = 390;

constexpr std::uint8_t kJumpBootValue[3] = {0xEB, 0x76, 0x90};
constexpr char kFileSystemNameValue[] = "EXFAT   ";
constexpr std::uint32_t kRevision = 0x0100; // 1.00
constexpr std::uint8_t kFirstFixedDisk = 0x80;
// HLT: boot code that stops a machine that tries to start from the card.
constexpr std::uint8_t kBootCodeFill = 0xF4;

} // namespace Boot

// The FAT: 32-bit entries; entries 0 and 1 hold no cluster.
constexpr std::uint32_t kFatEntryBytes = 4;
constexpr std::uint32_t kMediaEntry = 0xFFFFFFF8; // FAT[0]: the media type, fixed disk
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFF; // FAT[1], and the last cluster of a chain
constexpr std::uint32_t kFirstCluster = 2;

// Directory entries: 32 bytes, the first telling the type.
constexpr std::uint32_t kDirectoryEntryBytes = 32;

namespace Entry {

constexpr ByteField kEntryType{0x00};

// The allocation bitmap's entry.
constexpr ByteField kBitmapFlags{0x01};  // 0: the first (the only) bitmap
constexpr DwordField kFirstCluster{0x14};
constexpr QwordField kDataLength{0x18};  // in bytes; the up-case table's entry alike

// The up-case table's entry.
constexpr DwordField kTableChecksum{0x04};

constexpr std::uint8_t kAllocationBitmap = 0x81;
constexpr std::uint8_t kUpcaseTable = 0x82;
// The volume label's entry with its in-use bit clear: the volume has no
// label. (An entry in use with no characters is allowed too, but some
// readers loop on it.)
constexpr std::uint8_t kNoVolumeLabel = 0x03;

} // namespace Entry

} // namespace ExFat
