// The drive table follows the SD card drives from scan to scan and ties
// callers' keys to them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "drive_table.h"

namespace {

// Drives with volumes, some of them SD card drives.
class FakeDrives : public IDrvCheck {
public:
    std::map<std::uint32_t, std::string> volumes;
    std::set<std::uint32_t> sdDrives;
    std::vector<std::uint32_t> asked;

    bool GetVolumeName(DriveVolume& volume) override {
        asked.push_back(volume.driveNumber);
        const auto found = volumes.find(volume.driveNumber);
        if (found == volumes.end())
            return false;
        std::strcpy(volume.volumeName, found->second.c_str());
        return true;
    }
    bool IsSDDevice(const DriveVolume& volume) override {
        return sdDrives.count(volume.driveNumber) != 0 && volumes.at(volume.driveNumber) == volume.volumeName;
    }
};

FakeDrives ThreeVolumesTwoCards() {
    FakeDrives drives;
    drives.volumes = {{3, "\\\\?\\Volume{c}"}, {5, "\\\\?\\Volume{e}"}, {7, "\\\\?\\Volume{g}"}};
    drives.sdDrives = {5, 7};
    return drives;
}

TEST(DriveTable, ScanAsksCToZAndKeepsOnlySDCardDrives) {
    FakeDrives drives = ThreeVolumesTwoCards();
    DriveTable table;
    table.Scan(drives);

    std::vector<std::uint32_t> cToZ;
    for (std::uint32_t drive = 3; drive <= 26; ++drive)
        cToZ.push_back(drive);
    EXPECT_EQ(drives.asked, cToZ);
    for (std::uint32_t drive = 0; drive <= 26; ++drive) {
        const DriveEntry& entry = table.Entry(drive);
        const bool sd = drive == 5 || drive == 7;
        EXPECT_EQ(entry.valid, sd) << drive;
        EXPECT_EQ(entry.driveNumber, sd ? drive : 0) << drive;
        EXPECT_EQ(std::string(entry.volumeName), sd ? drives.volumes[drive] : "") << drive;
        EXPECT_FALSE(entry.bound) << drive;
        EXPECT_EQ(entry.boundKey, kNoKey) << drive;
    }
}

TEST(DriveTable, KeysTieToSDDrivesUntilTheDriveGoes) {
    FakeDrives drives = ThreeVolumesTwoCards();
    DriveTable table;
    table.Scan(drives);
    EXPECT_EQ(table.BindDrive(100), 5u);
    EXPECT_EQ(table.BindDrive(100), 5u) << "the same key, the same drive";
    EXPECT_EQ(table.BindDrive(200), 7u);
    EXPECT_EQ(table.BindDrive(300), 0u) << "every SD drive is tied";

    // Another card in E: keeps E:'s key; G: stops being an SD drive and frees its key.
    drives.volumes[5] = "\\\\?\\Volume{other}";
    drives.sdDrives.erase(7);
    table.Scan(drives);
    EXPECT_EQ(std::string(table.Entry(5).volumeName), "\\\\?\\Volume{other}");
    EXPECT_EQ(table.BindDrive(100), 5u);
    EXPECT_FALSE(table.Entry(7).valid);
    EXPECT_FALSE(table.Entry(7).bound);

    drives.sdDrives.insert(7);
    table.Scan(drives);
    EXPECT_EQ(table.BindDrive(300), 7u) << "a drive that came back is free for any key";

    table.Clear();
    EXPECT_EQ(table.BindDrive(100), 0u);
}

} // namespace
