#include "sd_registers.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "sector.h"

namespace {

// A register while it is built, least significant byte first, its bits
// numbered as the card numbers them.
class Register {
public:
    explicit Register(std::size_t bytes) : m_bytes(bytes) {}

    // Sets bits high..low to the low bits of the value.
    Register& Put(unsigned high, unsigned low, std::uint32_t value) {
        for (unsigned bit = low; bit <= high; ++bit) {
            const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
            if ((value >> (bit - low)) & 1)
                m_bytes.at(bit / 8) |= mask;
            else
                m_bytes.at(bit / 8) &= static_cast<std::uint8_t>(~mask);
        }
        return *this;
    }
    // Bits 8i+7..8i.
    std::uint8_t Byte(std::size_t index) const { return m_bytes.at(index); }
    // Most significant byte first, as the card sends most registers.
    template <typename Bytes>
    Bytes InCardOrder() const {
        Bytes out{};
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = Byte(out.size() - 1 - i);
        return out;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

constexpr std::uint64_t kMaxStandardCapacityBytes = std::uint64_t(1) << 31;
constexpr std::uint32_t kMaxStandardBlocks = 4096;         // C_SIZE + 1 of version 1.0
constexpr std::uint32_t kMaxHighCapacityUnits = 1u << 22;  // C_SIZE + 1 of version 2.0
constexpr std::uint32_t kHighCapacityUnitSectors = 1024;   // version 2.0 counts 512 KiB units
constexpr unsigned kSmallestUnitShift = 11;                // C_SIZE_MULT 0 and 512-byte blocks
constexpr unsigned kSmallReadBlLen = 9;
constexpr unsigned kMultShiftBase = 2;                     // MULT = 2^(C_SIZE_MULT + 2)
constexpr unsigned kMaxCSizeMult = 7;

} // namespace

CsdFields DefaultCsd(std::uint64_t sectors) {
    CsdFields csd;
    const std::uint64_t bytes = sectors * kSectorBytes;
    if (bytes > kMaxStandardCapacityBytes) {
        csd.structure = 1;
        const std::uint64_t units = std::min<std::uint64_t>(sectors / kHighCapacityUnitSectors, kMaxHighCapacityUnits);
        csd.cSize = static_cast<std::uint32_t>(units - 1);
        return csd;
    }
    // The unit, MULT × block length, is 2^shift bytes; 2 GiB needs 1024-byte blocks.
    unsigned shift = kSmallestUnitShift;
    while ((bytes >> shift) > kMaxStandardBlocks)
        ++shift;
    csd.readBlLen = std::max(kSmallReadBlLen, shift - kMultShiftBase - kMaxCSizeMult);
    csd.cSizeMult = shift - kMultShiftBase - csd.readBlLen;
    csd.cSize = static_cast<std::uint32_t>(std::max<std::uint64_t>(bytes >> shift, 1) - 1);
    return csd;
}

CsdBytes EncodeCsd(const CsdFields& csd, std::optional<std::uint8_t> structure) {
    const bool v2 = csd.structure == 1;
    Register r(sizeof(CsdBytes));
    r.Put(127, 126, csd.structure)
        .Put(119, 112, v2 ? 0x0E : 0x26) // TAAC
        .Put(103, 96, 0x32)              // TRAN_SPEED: 25 MHz
        .Put(95, 84, 0x5B5)              // CCC
        .Put(83, 80, csd.readBlLen)
        .Put(79, 79, v2 ? 0 : 1)         // READ_BL_PARTIAL
        .Put(46, 46, 1)                  // ERASE_BLK_EN
        .Put(45, 39, csd.sectorSize)
        .Put(28, 26, 2)                  // R2W_FACTOR
        .Put(25, 22, v2 ? kSmallReadBlLen : csd.readBlLen) // WRITE_BL_LEN
        .Put(0, 0, 1);
    if (v2) {
        r.Put(69, 48, csd.cSize);
    } else {
        r.Put(73, 62, csd.cSize)
            .Put(61, 50, 05555)          // the four VDD current fields, octal: 5 each
            .Put(49, 47, csd.cSizeMult)
            .Put(38, 32, 0x1F);          // WP_GRP_SIZE
    }
    if (structure)
        r.Put(127, 126, *structure);
    // Sent from bit 8 up: the CRC byte stays behind and byte 15 is empty.
    CsdBytes out{};
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        out[i] = r.Byte(i + 1);
    return out;
}

SdStatusBytes EncodeSdStatus(std::uint32_t protectedArea) {
    return Register(sizeof(SdStatusBytes))
        .Put(511, 510, 2)    // DAT_BUS_WIDTH: 4 bits
        .Put(479, 448, protectedArea)
        .Put(447, 440, 2)    // SPEED_CLASS: class 4
        .Put(431, 428, 9)    // AU_SIZE: 4 MiB
        .Put(423, 408, 0x10) // ERASE_SIZE
        .Put(407, 402, 2)    // ERASE_TIMEOUT
        .Put(401, 400, 1)    // ERASE_OFFSET
        .InCardOrder<SdStatusBytes>();
}

ScrBytes EncodeScr(bool highCapacity) {
    return Register(sizeof(ScrBytes))
        .Put(59, 56, 2)                     // physical layer version 2.00
        .Put(54, 52, highCapacity ? 3 : 2)  // SD_SECURITY
        .Put(51, 48, 5)                     // SD_BUS_WIDTHS: 1 and 4 bits
        .Put(47, 47, highCapacity ? 1 : 0)  // and 3.0
        .InCardOrder<ScrBytes>();
}
