// Formats simulated cards end to end; the images are left in the folder given
// by CARDWELL_FORMAT_OUT for the outside checker that runs next.
#include <cstdlib>
#include <string>

#include "device_fixture.h"
#include "format_drive.h"

namespace {

class WholeFormatTest : public DeviceTest {
protected:
    void FormatAndSave(const std::string& system, std::uint32_t sectors, bool full, const char* name) {
        Load(Card(sectors, system));
        {
            SDDeviceManager manager;
            const auto drive = CreateDrive(manager, kDriveE);
            ASSERT_NE(drive, nullptr);
            ASSERT_EQ(drive->Lock(), 0);
            FormatDrive(*drive, full, nullptr);
            drive->Unlock();
            EXPECT_TRUE(drive->CheckVolume(0, sectors > 4153344 ? L"FAT32" : L"FAT"));
            manager.Finalize();
        }
        const char* out = std::getenv("CARDWELL_FORMAT_OUT");
        ASSERT_NE(out, nullptr) << "CARDWELL_FORMAT_OUT names the folder for the images";
        ASSERT_EQ(Sim().SaveDisk(1, std::string(out) + "\\" + name), 0);
    }
};

TEST_F(WholeFormatTest, NtDriveFat16) {
    FormatAndSave("nt 10 0 19045", 3862528, false, "nt-fat16.img");
    // Written through the physical drive, 64 sectors at a time, each straight
    // from the format run's page-aligned chunk: nothing is staged.
    EXPECT_EQ(Calls("WriteFile disk:1").size(), 10u);
    EXPECT_TRUE(Calls("VirtualAlloc").empty());
}

TEST_F(WholeFormatTest, NtDriveFat32) {
    FormatAndSave("nt 6 1 7601", 7744512, false, "nt-fat32.img");
}

TEST_F(WholeFormatTest, Windows98DriveFullFormat) {
    FormatAndSave("9x 4 10 2222", 30000, true, "9x-fat12-full.img");
    EXPECT_EQ(Calls("DDWritePT").size(), 3u + (30000 - 128 + 63) / 64);
    EXPECT_TRUE(Calls("WriteFile").empty());
}

} // namespace
