// Which drives our CARDHUB.DLL takes for SD card drives, and what it answers
// for each: the drive mask, the card check and its status bits, a handle,
// the identification and the protected area, on a machine with every kind of
// drive the rules tell apart.
#include <cstring>

#include "device_writes.h"
#include "hub_fixture.h"

namespace {

const std::string kMachine =
    // C: the system disk, fixed, with the Windows folder.
    "disk 9 sectors 65536\ndrive C disk 9\ndrive C attach fixed-disk\n"
    // E: an SD card in a slot of the SD bus, with a protected area of 40 MULT units.
    "disk 1 sectors 3862528\ndisk 1 csd 1.0 c-size 3771 c-size-mult 7 read-bl-len 10 sector-size 31\n"
    "disk 1 sd-status protected-area 40\ndrive E disk 1\ndrive E attach sd-slot\n"
    // F: a card in a USB reader; G: and H: the same reader's empty slots.
    "disk 2 sectors 7744512\ndrive F disk 2\ndrive F attach card-reader\n"
    "disk 3 sectors 1\ndisk 3 media absent\ndisk 3 product Compact Flash\n"
    "drive G disk 3\ndrive G attach card-reader lun 1\n"
    "disk 4 sectors 1\ndisk 4 media absent\ndisk 4 product MicroSD\n"
    "drive H disk 4\ndrive H attach card-reader lun 2\n"
    // I: a USB stick; J: a USB hard disk.
    "disk 5 sectors 65536\ndrive I disk 5\ndrive I attach usb-stick\n"
    "disk 6 sectors 65536\ndrive J disk 6\ndrive J attach usb-disk\n"
    // K: a reader's volume that spans a second disk.
    "disk 7 sectors 65536\ndisk 8 sectors 65536\ndrive K disk 7\ndrive K attach card-reader\ndrive K spans 8\n"
    // L: a write-protected card on the SD bus; M: a high-capacity one.
    "disk 10 sectors 65536\ndisk 10 csd 1.0 c-size 4095 c-size-mult 2 read-bl-len 9\ndisk 10 write-protected\n"
    "drive L disk 10\ndrive L attach sd-slot\n"
    "disk 11 sectors 65536\ndisk 11 csd 2.0 c-size 7\ndrive M disk 11\ndrive M attach sd-slot\n"
    // N: a reader whose product string the library does not know, marked SD in the device tree.
    "disk 12 sectors 65536\ndisk 12 product USB3.0 CRW-SD\ndrive N disk 12\ndrive N attach card-reader usbstor-sd\n"
    // O: a floppy drive that calls itself a card reader.
    "disk 13 sectors 2880\ndisk 13 floppy\ndrive O disk 13\ndrive O attach card-reader\n"
    // P: an SD slot's disk that holds a fixed volume, Q:, too.
    "disk 14 sectors 65536\ndrive P disk 14\ndrive P attach sd-slot\ndrive Q disk 14\ndrive Q attach fixed-disk\n"
    // R: a card reader on the NVMe bus.
    "disk 15 sectors 65536\ndisk 15 bus nvme\ndrive R disk 15\ndrive R attach card-reader\n";

// The drives of kMachine that are SD card drives, and the disks of those that are not.
constexpr char kSdDrives[] = "EFLMN";
constexpr char kOtherDrives[] = "CGHIJKOPQR";
const std::vector<unsigned> kOtherDisks = {3, 4, 5, 6, 7, 8, 9, 13, 14, 15};

// DDIdentify's outputs and DDSecureIdentify's.
struct Identity {
    std::uint32_t totalSectors, eraseSize;
    std::uint16_t cylinders, heads, sectorsPerTrack;
    std::uint8_t readBlLen;
    std::uint16_t cSize;
    std::uint8_t cSizeMult;
    std::uint32_t protectedSectors;

    bool operator==(const Identity& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};

std::ostream& operator<<(std::ostream& out, const Identity& id) {
    return out << id.totalSectors << " sectors, erase " << id.eraseSize << ", CHS " << id.cylinders << '/' << id.heads
               << '/' << id.sectorsPerTrack << ", READ_BL_LEN " << unsigned(id.readBlLen) << ", C_SIZE " << id.cSize
               << ", C_SIZE_MULT " << unsigned(id.cSizeMult) << ", protected " << id.protectedSectors;
}

struct DriveAnswers {
    char letter;
    std::int32_t check; // DDChkSDCard's result
    std::uint32_t status;
    std::int32_t init;  // DDInit's
    Identity identity;  // when the handle opened
};

const DriveAnswers kAnswers[] = {
    // 3,862,528 + 20,480 protected sectors lie in the 2016 MiB class; the
    // cylinders count the user area.
    {'E', DD_SUCCESS, 1, DD_SUCCESS, {3862528, 32, 958, 64, 63, 10, 3771, 7, 20480}},
    // Above 4,194,304 sectors a reader's card counts as high capacity; its
    // registers cannot be read, so their fields are 0.
    {'F', DD_SUCCESS, 5, DD_SUCCESS, {7744512, 0, 961, 128, 63, 0, 0, 0, 0}},
    {'L', DD_SUCCESS, 3, DD_SUCCESS, {65536, 128, 512, 4, 32, 9, 4095, 2, 0}},
    {'M', DD_SUCCESS, 5, DD_SUCCESS, {65536, 128, 512, 4, 32, 9, 7, 0, 0}},
    {'N', DD_SUCCESS, 1, DD_SUCCESS, {65536, 0, 512, 4, 32, 0, 0, 0, 0}},
    {'C', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // fixed
    {'G', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // an empty slot
    {'H', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}},
    {'I', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // no card reader's product, no marks
    {'J', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // fixed
    {'K', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // two disks
    {'O', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // a floppy
    {'P', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // its disk holds a fixed volume
    {'Q', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}},
    {'R', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // no SD or USB bus
    {'S', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // no drive at all
    {'A', DD_ERR_NO_SD_DRIVE, 0, DD_ERR_NOT_SD_DRIVE, {}}, // A: and B: never
};

class DriveAnswersTest : public HubOnMachine {
protected:
    // DDIdentify's and DDSecureIdentify's answers for an open handle.
    Identity Identify(std::uint32_t handle) {
        Identity id = {};
        std::uint8_t tenth[8] = {}, eleventh[43] = {};
        EXPECT_EQ(Call("DDIdentify", {Arg(&id.totalSectors), Arg(&id.eraseSize), Arg(&id.cylinders), Arg(&id.heads),
                                      Arg(&bytesPerSector), Arg(&id.sectorsPerTrack), Arg(&id.readBlLen),
                                      Arg(&id.cSize), Arg(&id.cSizeMult), Arg(tenth), Arg(eleventh), handle}),
                  DD_SUCCESS);
        EXPECT_EQ(bytesPerSector, 512);
        EXPECT_EQ(Call("DDSecureIdentify", {Arg(&id.protectedSectors), handle}), DD_SUCCESS);
        return id;
    }

    std::uint16_t bytesPerSector = 0;
};

TEST_F(DriveAnswersTest, EachKindOfDriveGetsItsAnswers) {
    Start(kMachine);
    std::uint32_t expectedMask = 0;
    for (const char letter : std::string(kSdDrives))
        expectedMask |= 1u << DriveNumber(letter);
    EXPECT_EQ(SdDrives(), expectedMask);

    for (const DriveAnswers& drive : kAnswers) {
        SCOPED_TRACE(std::string("drive ") + drive.letter + ":");
        std::uint32_t status = 0;
        EXPECT_EQ(Check(DriveNumber(drive.letter), status), drive.check);
        EXPECT_EQ(status, drive.status);
        std::uint32_t handle = 0;
        EXPECT_EQ(Init(DriveNumber(drive.letter), handle), drive.init);
        if (drive.init != DD_SUCCESS) {
            EXPECT_EQ(handle, kUnwritten);
            continue;
        }
        EXPECT_EQ(handle, 1u);
        EXPECT_EQ(Identify(handle), drive.identity);
        EXPECT_EQ(Call("DDFini", {handle}), DD_SUCCESS);
    }
    // Only the SD card drives' devices were opened for writing, and nothing was written.
    EXPECT_EQ(WritesReaching(m_sim.Log(), kOtherDrives, kOtherDisks), std::vector<std::string>());
    EXPECT_TRUE(m_sim.Calls("WriteFile").empty());
    EXPECT_EQ(m_sim.OpenHandles(), 0);
}

TEST_F(DriveAnswersTest, DriveNumbersOutsideAToZAreRefused) {
    Start(kMachine);
    for (const std::uint32_t drive : {0u, 27u, 0xFFFFu}) {
        std::uint32_t status = 0, handle = 0;
        EXPECT_EQ(Check(drive, status), DD_ERR_BAD_DRIVE) << drive;
        EXPECT_EQ(status, kUnwritten & 0xFFFF);
        EXPECT_EQ(Init(drive, handle), DD_ERR_BAD_DRIVE) << drive;
        EXPECT_EQ(handle, kUnwritten);
    }
    // Only the low 16 bits of the drive number count.
    std::uint32_t status = 0;
    EXPECT_EQ(Check(0x10000 | DriveNumber('E'), status), DD_SUCCESS);
}

TEST_F(DriveAnswersTest, TheDisksOfTheSystemAndOfTheLibraryAreNeverSdCardDrives) {
    const std::string card = "disk 1 sectors 65536\ndrive E disk 1\ndrive E attach sd-slot\n";
    Start(card);
    EXPECT_EQ(SdDrives(), 1u << DriveNumber('E'));
    m_sim.Load(card + "windows-on E\n");
    EXPECT_EQ(SdDrives(), 0u);
    std::uint32_t handle = 0;
    EXPECT_EQ(Init(DriveNumber('E'), handle), DD_ERR_NOT_SD_DRIVE);

    // The library's own folder: the drive of the distribution folder under Wine.
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(m_hub.Module(), path, MAX_PATH), 2u);
    const char own = static_cast<char>(path[0]);
    ASSERT_EQ(path[1], L':');
    m_sim.Load(std::string("disk 1 sectors 65536\ndrive ") + own + " disk 1\ndrive " + own + " attach sd-slot\n");
    EXPECT_EQ(SdDrives(), 0u);
}

TEST_F(DriveAnswersTest, WriteProtectionIsSeenByEitherQuery) {
    const std::string card = "disk 1 sectors 65536\ndisk 1 write-protected\ndrive E disk 1\ndrive E attach sd-slot\n";
    Start(card);
    for (const char* fault : {"fail IOCTL_DISK_IS_WRITABLE\n", "fail IOCTL_STORAGE_GET_MEDIA_TYPES_EX\n"}) {
        m_sim.Load(card + fault);
        std::uint32_t status = 0;
        EXPECT_EQ(Check(DriveNumber('E'), status), DD_SUCCESS) << fault;
        EXPECT_EQ(status, 3u) << fault;
    }
    m_sim.Load(card + "fail IOCTL_DISK_IS_WRITABLE\nfail IOCTL_STORAGE_GET_MEDIA_TYPES_EX\n");
    std::uint32_t status = 0;
    EXPECT_EQ(Check(DriveNumber('E'), status), DD_SUCCESS);
    EXPECT_EQ(status, 1u);
}

TEST_F(DriveAnswersTest, AQueryThatFailsOnAnSdCardDriveIsReported) {
    const std::string card = "disk 1 sectors 65536\ndrive E disk 1\ndrive E attach sd-slot\n";
    Start(card);
    // The card's CSD cannot be read for the high-capacity bit.
    m_sim.Load(card + "fail IOCTL_SFFDISK_DEVICE_COMMAND index 9\n");
    std::uint32_t status = 0;
    EXPECT_EQ(Check(DriveNumber('E'), status), DD_ERR_OPEN);
    EXPECT_EQ(status, 0u);
    // Its registers, for the identification.
    std::uint32_t handle = 0;
    ASSERT_EQ(Init(DriveNumber('E'), handle), DD_SUCCESS);
    std::uint32_t protectedSectors = kUnwritten;
    EXPECT_EQ(Call("DDSecureIdentify", {Arg(&protectedSectors), handle}), DD_ERR_IO);
    EXPECT_EQ(protectedSectors, kUnwritten);
}

} // namespace
