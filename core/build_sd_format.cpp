#include "build_sd_format.h"

#include "system_area_fields.h"

BuildSDFormat::BuildSDFormat(const SDCardInfo& card, VolumeSerialSource* serial)
    : m_card(card), m_pSerial(serial ? serial : &m_defaultSerial) {}

BuildSDFormat::~BuildSDFormat() = default;

bool BuildSDFormat::Build() {
    if (m_bBuilt)
        return false;
    CalcParameters();

    m_rendered.clear();
    m_nCursor = 0;

    WritePartitionTable();
    WriteBootRecord();
    for (std::uint32_t copy = 0; copy < m_layout.numberOfFats; ++copy)
        WriteFAT();
    WriteRootDirectory();

    m_bBuilt = true;
    return true;
}

std::vector<std::uint8_t> BuildSDFormat::ZeroSectors(std::uint32_t count) const {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count) * m_layout.bytesPerSector);
}

void BuildSDFormat::Place(std::uint32_t sectorsPastCursor, std::vector<std::uint8_t> sectors) {
    m_rendered.push_back({m_nCursor + sectorsPastCursor, std::move(sectors)});
}

std::uint32_t BuildSDFormat::DrawSerial() {
    return m_pSerial->NextSerial();
}

namespace {

// What every boot sector this formatter writes holds, whatever the layout.
constexpr std::uint8_t kJumpToSelf[3] = {BootSector::kNearJump, 0xFD, 0xFF}; // no boot code
constexpr char kOemName[] = "MSDOS5.0";
constexpr char kVolumeLabel[] = "NO NAME    ";
constexpr std::uint32_t kFirstFixedDisk = 0x80; // the BIOS drive number

ChsAddress ChsOf(std::uint32_t sector, std::uint32_t heads, std::uint32_t sectorsPerTrack) {
    const std::uint32_t perCylinder = heads * sectorsPerTrack;
    ChsAddress chs;
    chs.cylinder = sector / perCylinder;
    chs.head = (sector % perCylinder) / sectorsPerTrack;
    chs.sector = sector % sectorsPerTrack + 1;
    return chs;
}

void PutChs(std::uint8_t* entry, const Mbr::ChsFields& fields, const ChsAddress& chs) {
    PutField(entry, fields.head, chs.head);
    PutField(entry, fields.sector, (chs.sector & 0x3F) | ((chs.cylinder >> 2) & 0xC0));
    PutField(entry, fields.cylinder, chs.cylinder);
}

} // namespace

void BuildSDFormat::CalcChsAddresses() {
    m_layout.start = ChsOf(m_layout.partitionStart, m_card.heads, m_card.sectorsPerTrack);
    m_layout.end = ChsOf(m_layout.partitionStart + m_layout.partitionSize - 1, m_card.heads,
                         m_card.sectorsPerTrack);
}

void BuildSDFormat::RenderPartitionTable() {
    std::vector<std::uint8_t> bytes = ZeroSectors(1);
    std::uint8_t* sector = bytes.data();
    std::uint8_t* entry = sector + Mbr::PartitionEntry(0);
    PutField(entry, Mbr::kBootIndicator, Mbr::kInactive);
    PutChs(entry, Mbr::kStartingChs, m_layout.start);
    PutField(entry, Mbr::kSystemId, m_layout.partitionType);
    PutChs(entry, Mbr::kEndingChs, m_layout.end);
    PutField(entry, Mbr::kRelativeSectors, m_layout.partitionStart);
    PutField(entry, Mbr::kTotalSectors, m_layout.partitionSize);
    PutField(sector, kBootSignature, kBootSignatureValue);
    Place(0, std::move(bytes));
    Advance(m_layout.partitionStart);
}

void BuildSDFormat::RenderBootSector(std::uint8_t* p, std::uint32_t fatSectors16, const ExtendedBpbFields& extended,
                                     const char (&fileSystemType)[9]) {
    const std::uint32_t size = m_layout.partitionSize;
    const bool fits16 = size <= BootSector::kMaxTotalSectors16;
    PutField(p, BootSector::kJumpBoot, kJumpToSelf);
    PutField(p, BootSector::kOemName, kOemName);
    PutField(p, BootSector::kBytesPerSector, m_layout.bytesPerSector);
    PutField(p, BootSector::kSectorsPerCluster, m_layout.sectorsPerCluster);
    PutField(p, BootSector::kReservedSectors, m_layout.reservedSectors);
    PutField(p, BootSector::kNumberOfFats, m_layout.numberOfFats);
    PutField(p, BootSector::kRootEntries, m_layout.rootEntries);
    PutField(p, BootSector::kTotalSectors16, fits16 ? size : 0);
    PutField(p, BootSector::kMediaDescriptor, BootSector::kFixedMedia);
    PutField(p, BootSector::kSectorsPerFat16, fatSectors16);
    PutField(p, BootSector::kSectorsPerTrack, m_card.sectorsPerTrack);
    PutField(p, BootSector::kNumberOfHeads, m_card.heads);
    PutField(p, BootSector::kHiddenSectors, m_layout.partitionStart);
    PutField(p, BootSector::kTotalSectors32, fits16 ? 0 : size);
    PutField(p, extended.driveNumber, kFirstFixedDisk);
    PutField(p, extended.bootSignature, kExtendedBootSignature);
    PutField(p, extended.volumeId, DrawSerial());
    PutField(p, extended.volumeLabel, kVolumeLabel);
    PutField(p, extended.fileSystemType, fileSystemType);
    PutField(p, kBootSignature, kBootSignatureValue);
}
