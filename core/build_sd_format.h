#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "card_limits.h"
#include "sd_card_info.h"
#include "sd_format_layout.h"
#include "volume_serial.h"

struct ExtendedBpbFields;

// Whole sectors of a system area that hold more than zeros, and where they lie.
struct RenderedSectors {
    std::uint32_t firstSector;
    std::vector<std::uint8_t> bytes;
};

// Turns the facts about one card into an SD-conformant FAT layout and renders
// the card's system area, from sector 0 on: the few sectors that hold more
// than zeros, with where they lie, so that memory stays small on any card
// (SystemAreaStream hands the whole area out as it is written).
class BuildSDFormat {
public:
    BuildSDFormat(const BuildSDFormat&) = delete;
    BuildSDFormat& operator=(const BuildSDFormat&) = delete;
    virtual ~BuildSDFormat();

    // Computes the layout; Build calls it, tests and tools may call it alone.
    virtual void CalcParameters() = 0;

    // False if built before (nothing changes); otherwise lays out and renders.
    bool Build();

    // The sectors Build rendered, in card order; every other sector of the
    // system area is zero.
    const std::vector<RenderedSectors>& GetRenderedSectors() const { return m_rendered; }
    const SDFormatLayout& GetLayout() const { return m_layout; }
    std::uint32_t GetNOM() const { return m_layout.partitionStart; }
    std::uint32_t GetSSA() const { return m_layout.systemArea; }
    std::uint32_t GetExtraSectors() const { return m_layout.extraImageSectors; }
    std::uint32_t GetSS() const { return m_layout.bytesPerSector; }
    // A usable volume needs room for at least one data cluster.
    bool HasDataCluster() const { return m_layout.maxCluster >= 2; }

protected:
    // serial may be null: the time-seeded generator is used.
    BuildSDFormat(const SDCardInfo& card, VolumeSerialSource* serial);

    virtual void WriteRootDirectory() = 0;
    virtual void WriteFAT() = 0;
    virtual void WriteBootRecord() = 0;
    virtual void WritePartitionTable() = 0;

    // Sector 0 with the one partition entry; the cursor moves to NOM.
    void RenderPartitionTable();
    // Zeroed sectors to render into.
    std::vector<std::uint8_t> ZeroSectors(std::uint32_t count) const;
    // Puts rendered sectors that many sectors past the cursor, which stays.
    void Place(std::uint32_t sectorsPastCursor, std::vector<std::uint8_t> sectors);
    // Moves the cursor on; the sectors passed keep what was placed in them, or zeros.
    void Advance(std::uint32_t sectors) { m_nCursor += sectors; }
    // The boot sector fields both FAT kinds share, with the extended BPB
    // where the FAT kind puts it and its 8-character file-system type.
    void RenderBootSector(std::uint8_t* sector, std::uint32_t fatSectors16, const ExtendedBpbFields& extended,
                          const char (&fileSystemType)[9]);
    // CHS addresses of the partition's first and last sector.
    void CalcChsAddresses();
    std::uint32_t DrawSerial();

    // A copy: the card's record may not outlive the builder.
    const SDCardInfo m_card;
    SDFormatLayout m_layout;

private:
    bool m_bBuilt = false;
    std::vector<RenderedSectors> m_rendered;
    // The sector the next write operation renders at.
    std::uint32_t m_nCursor = 0;
    VolumeSerialSource* m_pSerial;
    TimeSeededSerial m_defaultSerial;
};

// FAT12 and FAT16 volumes, for cards of up to 4,153,344 user sectors.
class BuildSDFormatFAT16 : public BuildSDFormat {
public:
    explicit BuildSDFormatFAT16(const SDCardInfo& card, VolumeSerialSource* serial = nullptr)
        : BuildSDFormat(card, serial) {}

    void CalcParameters() override;

protected:
    void WriteRootDirectory() override;
    void WriteFAT() override;
    void WriteBootRecord() override;
    void WritePartitionTable() override;

private:
    void IterateFatSize(std::uint32_t fatBits);
};

// FAT32 volumes: 4 MiB boundary unit, partition at sector 8,192, 32 KiB clusters.
class BuildSDFormatFAT32 : public BuildSDFormatFAT16 {
public:
    explicit BuildSDFormatFAT32(const SDCardInfo& card, VolumeSerialSource* serial = nullptr)
        : BuildSDFormatFAT16(card, serial) {}

    void CalcParameters() override;

protected:
    // The partition entry differs only in its type byte, chosen by CalcParameters,
    // so sector 0 is rendered as for FAT16.
    void WriteRootDirectory() override;
    void WriteFAT() override;
    void WriteBootRecord() override;
};

// exFAT volumes for SDXC cards: the partition and the cluster heap on the
// boundary unit of the card's class, one FAT.
class BuildSDFormatExFAT : public BuildSDFormat {
public:
    explicit BuildSDFormatExFAT(const SDCardInfo& card, VolumeSerialSource* serial = nullptr)
        : BuildSDFormat(card, serial) {}

    void CalcParameters() override;

protected:
    // The bitmap, the up-case table and the root directory: the heap's first
    // three clusters, the extra image sectors; only the sectors with data are kept.
    void WriteRootDirectory() override;
    void WriteFAT() override;
    // The main and backup boot regions, then zeros up to the FAT.
    void WriteBootRecord() override;
    void WritePartitionTable() override;
};

// What a card above SDHC's largest gets: the FAT32 layout of the cards
// below, or exFAT by the SDXC rules.
enum class SdxcFileSystem { kFat32, kExFat };

// The builder the format run uses for this card.
std::unique_ptr<BuildSDFormat> CreateSDFormatBuilder(const SDCardInfo& card, VolumeSerialSource* serial = nullptr,
                                                     SdxcFileSystem sdxc = SdxcFileSystem::kFat32);
