#include "build_sd_format.h"

#include <cstring>

#include "le_bytes.h"

BuildSDFormat::BuildSDFormat(const SDCardInfo& card, VolumeSerialSource* serial)
    : m_card(card), m_pSerial(serial ? serial : &m_defaultSerial) {}

BuildSDFormat::~BuildSDFormat() = default;

bool BuildSDFormat::Build() {
    if (m_bBuilt)
        return false;
    CalcParameters();

    const std::size_t size = static_cast<std::size_t>(m_layout.ImageSectors()) * m_layout.bytesPerSector;
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size]());
    m_pImage = std::move(image);
    m_nImageSize = size;
    m_nCursor = 0;

    WritePartitionTable();
    WriteBootRecord();
    WriteFAT();
    WriteFAT();
    WriteRootDirectory();

    m_bBuilt = true;
    return true;
}

std::uint32_t BuildSDFormat::DrawSerial() {
    return m_pSerial->NextSerial();
}

namespace {

ChsAddress ChsOf(std::uint32_t sector, std::uint32_t heads, std::uint32_t sectorsPerTrack) {
    const std::uint32_t perCylinder = heads * sectorsPerTrack;
    ChsAddress chs;
    chs.cylinder = sector / perCylinder;
    chs.head = (sector % perCylinder) / sectorsPerTrack;
    chs.sector = sector % sectorsPerTrack + 1;
    return chs;
}

void PutChs(std::uint8_t* p, const ChsAddress& chs) {
    p[0] = static_cast<std::uint8_t>(chs.head);
    p[1] = static_cast<std::uint8_t>((chs.sector & 0x3F) | ((chs.cylinder >> 2) & 0xC0));
    p[2] = static_cast<std::uint8_t>(chs.cylinder);
}

} // namespace

void BuildSDFormat::CalcChsAddresses() {
    m_layout.start = ChsOf(m_layout.partitionStart, m_card.heads, m_card.sectorsPerTrack);
    m_layout.end = ChsOf(m_layout.partitionStart + m_layout.partitionSize - 1, m_card.heads,
                         m_card.sectorsPerTrack);
}

void BuildSDFormat::RenderPartitionTable() {
    std::uint8_t* sector = Cursor();
    std::uint8_t* entry = sector + 0x1BE;
    entry[0] = 0x00; // not active
    PutChs(entry + 1, m_layout.start);
    entry[4] = m_layout.partitionType;
    PutChs(entry + 5, m_layout.end);
    PutLE32(entry + 8, m_layout.partitionStart);
    PutLE32(entry + 12, m_layout.partitionSize);
    sector[0x1FE] = 0x55;
    sector[0x1FF] = 0xAA;
    Advance(static_cast<std::size_t>(m_layout.partitionStart) * m_layout.bytesPerSector);
}

void BuildSDFormat::RenderBootSector(std::uint8_t* p, std::uint32_t fatSectors16, std::size_t extended,
                                     const char* fileSystemType) {
    const std::uint32_t size = m_layout.partitionSize;
    p[0x00] = 0xE9; // a near jump onto itself: no boot code
    p[0x01] = 0xFD;
    p[0x02] = 0xFF;
    PutText(p + 0x03, "MSDOS5.0", 8);
    PutLE16(p + 0x0B, m_layout.bytesPerSector);
    p[0x0D] = static_cast<std::uint8_t>(m_layout.sectorsPerCluster);
    PutLE16(p + 0x0E, m_layout.reservedSectors);
    p[0x10] = 2;
    PutLE16(p + 0x11, m_layout.rootEntries);
    PutLE16(p + 0x13, size < 65536 ? size : 0);
    p[0x15] = 0xF8;
    PutLE16(p + 0x16, fatSectors16);
    PutLE16(p + 0x18, m_card.sectorsPerTrack);
    PutLE16(p + 0x1A, m_card.heads);
    PutLE32(p + 0x1C, m_layout.partitionStart);
    PutLE32(p + 0x20, size < 65536 ? 0 : size);
    p[extended + 0] = 0x80; // drive number
    p[extended + 2] = 0x29; // extended boot signature
    PutLE32(p + extended + 3, DrawSerial());
    PutText(p + extended + 7, "NO NAME    ", 11);
    PutText(p + extended + 18, fileSystemType, 8);
    p[0x1FE] = 0x55;
    p[0x1FF] = 0xAA;
}
