// What DDIdentify and DDSecureIdentify report of worked cards, from their CSD
// register and SD status.
#include <gtest/gtest.h>

#include "card_identity.h"
#include "csd_image.h"

namespace {

struct Card {
    const char* name;
    CsdImage csd;
    std::uint32_t protectedAreaSize; // as the SD status gives it
    // expected
    std::uint32_t userSectors, protectedSectors;
    std::uint16_t heads, sectorsPerTrack, cylinders, cSize;
    std::uint8_t readBlLen, cSizeMult;
    std::uint32_t eraseSectorSize;
};

const Card kCards[] = {
    {"1.0, 2 GiB", CsdImage::Version1(4095, 7, 10, 127), 0,
     4194304, 0, 128, 63, 521, 4095, 10, 7, 128},
    // 504 MiB ends its class; the protected area (in MULT units) lifts it into
    // the next, while the cylinders count only the user area.
    {"1.0, 504 MiB", CsdImage::Version1(2015, 7, 9, 31), 0,
     1032192, 0, 16, 63, 1024, 2015, 9, 7, 32},
    {"1.0, 504 MiB + protected", CsdImage::Version1(2015, 7, 9, 31), 1,
     1032192, 512, 32, 63, 512, 2015, 9, 7, 32},
    {"2.0, 8 GB", CsdImage::Version2(15159, 127), 80 << 20,
     15523840, 163840, 255, 63, 967, 15159, 9, 0, 128},
    {"2.0, 32 GiB", CsdImage::Version2(65535, 127), 0,
     67108864, 0, 255, 63, 4178, 65535, 9, 0, 128},
    // Above 32 GiB the whole 22-bit C_SIZE counts; its output keeps the low 16 bits.
    {"2.0, 64 GB", CsdImage::Version2(122063, 0), 0,
     124993536, 0, 255, 63, 7781, 122063 & 0xFFFF, 9, 0, 1},
    // A 32-bit sum of user and protected sectors would wrap to 1,024 here.
    {"2.0, 2 TiB less 1 MiB", CsdImage::Version2(4194302, 127), 2048 * 512,
     4294966272u, 2048, 255, 63, 65535, 0xFFFE, 9, 0, 128},
    {"2.0, 2 TiB", CsdImage::Version2(4194303, 127), 0,
     0xFFFFFFFFu, 0, 255, 63, 65535, 0xFFFF, 9, 0, 128},
};

TEST(CardIdentity, WorkedCards) {
    for (const Card& card : kCards) {
        std::uint8_t status[kSdStatusBytes] = {};
        PutProtectedAreaSize(status, card.protectedAreaSize);
        const std::uint32_t protectedAreaSize = ReadProtectedAreaSize(status);
        EXPECT_EQ(protectedAreaSize, card.protectedAreaSize) << card.name;

        const CsdFields csd = ReadCsdFields(card.csd.bytes);
        ASSERT_TRUE(HasKnownLayout(csd)) << card.name;
        EXPECT_EQ(ProtectedSectors(csd, protectedAreaSize), card.protectedSectors) << card.name;

        const CardIdentity identity = IdentifyCard(csd, protectedAreaSize);
        EXPECT_EQ(identity.userSectors, card.userSectors) << card.name;
        EXPECT_EQ(identity.geometry.heads, card.heads) << card.name;
        EXPECT_EQ(identity.geometry.sectorsPerTrack, card.sectorsPerTrack) << card.name;
        EXPECT_EQ(identity.cylinders, card.cylinders) << card.name;
        EXPECT_EQ(identity.cSize, card.cSize) << card.name;
        EXPECT_EQ(identity.readBlLen, card.readBlLen) << card.name;
        EXPECT_EQ(identity.cSizeMult, card.cSizeMult) << card.name;
        EXPECT_EQ(identity.eraseSectorSize, card.eraseSectorSize) << card.name;
    }
}

TEST(CardIdentity, OnlyStructures1And2HaveAKnownLayout) {
    for (std::uint32_t structure : {2u, 3u}) {
        CsdImage csd = CsdImage::Version2(15159, 127);
        csd.Set(127, 126, structure);
        EXPECT_FALSE(HasKnownLayout(ReadCsdFields(csd.bytes))) << structure;
    }
}

} // namespace
