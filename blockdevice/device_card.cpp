#include "device_card.h"

#include <charconv>
#include <cstddef>
#include <string>

#include "card_identity.h"
#include "device_error.h"
#include "sector.h"

namespace {

// sysfs writes a register as hexadecimal text, most significant byte first.
template <std::size_t N>
bool ParseRegister(const std::string& text, std::uint8_t (&bytes)[N]) {
    constexpr int kHex = 16;
    if (text.size() != 2 * N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const char* digits = text.data() + 2 * i;
        const auto [end, error] = std::from_chars(digits, digits + 2, bytes[i], kHex);
        if (error != std::errc() || end != digits + 2)
            return false;
    }
    return true;
}

// The register's 16 bytes as SEND_CSD delivers them: least significant
// first, without the CRC byte (bits 7-0).
constexpr std::size_t kCsdRegisterBytes = 16;

bool ReadCsd(const std::string& text, std::uint8_t (&csd)[kCsdBytes]) {
    std::uint8_t reg[kCsdRegisterBytes] = {};
    if (!ParseRegister(text, reg))
        return false;
    for (std::size_t i = 0; i + 1 < kCsdRegisterBytes; ++i)
        csd[i] = reg[kCsdRegisterBytes - 2 - i];
    return true;
}

// The SD status comes in the card's own order, as SD_STATUS delivers it; a
// kernel too old to show it leaves the protected area at 0.
std::uint32_t ProtectedAreaSize(const std::string& ssr) {
    std::uint8_t status[kSdStatusBytes] = {};
    return ParseRegister(ssr, status) ? ReadProtectedAreaSize(status) : 0;
}

} // namespace

DeviceCard ReadDeviceCard(const BlockDeviceFacts& disk) {
    if (disk.sectors == 0)
        throw DeviceError("holds no medium (its size is 0)");
    if (disk.logicalSectorBytes != kSectorBytes)
        throw DeviceError("has sectors of " + std::to_string(disk.logicalSectorBytes) +
                          " bytes; a card is laid out in sectors of 512");
    DeviceCard card;
    card.bytes = disk.sectors * kSectorBytes;
    if (!IsSdCardOnSdHost(disk))
        return card;

    std::uint8_t csdBytes[kCsdBytes] = {};
    if (!ReadCsd(disk.csd, csdBytes))
        throw DeviceError("its card's CSD register cannot be read from sysfs ('" + disk.csd + "')");
    const CsdFields csd = ReadCsdFields(csdBytes);
    if (!HasKnownLayout(csd))
        throw DeviceError("its card's CSD has structure " + std::to_string(csd.structure) +
                          ", neither version 1.0 nor 2.0");
    const std::uint32_t protectedAreaSize = ProtectedAreaSize(disk.ssr);
    card.protectedSectors = ProtectedSectors(csd, protectedAreaSize);
    card.geometry = IdentifyCard(csd, protectedAreaSize).geometry;
    return card;
}
