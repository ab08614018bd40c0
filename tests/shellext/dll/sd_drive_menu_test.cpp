// The handler on the simulated machine: which drives get the format item, by
// the device tree and the card's answer, what the registry configuration then
// does to the menu, and the formatter's start as the machine sees it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "cardshel_library.h"
#include "handler_client.h"
#include "program_run.h"
#include "sim_client.h"
#include "test_files.h"
#include "text.h"
#include "unique_reg_key.h"

namespace {

const wchar_t kMenuText[] = L"ZEVORAN SD Memory Card For&mat";
const wchar_t kConfigurationKey[] = L"SOFTWARE\\ZEVORAN\\ZEVORAN SD Memory Card Format";
const wchar_t kMakerKey[] = L"SOFTWARE\\ZEVORAN";

// A card in drive E: on disk 1; the lines after it say where it sits.
std::string CardInE(const std::string& lines) { return "disk 1 sectors 30000\ndrive E disk 1\n" + lines; }

// A compatible-ID list as the exact bytes a device stores: UTF-16, little-endian, in hex.
std::string RawList(const std::wstring& characters) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (wchar_t c : characters)
        for (unsigned byte : {unsigned(c) & 0xFF, unsigned(c) >> 8}) {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
    return hex;
}

std::wstring ItemLine(UINT id, const wchar_t* text, bool grayed = false) {
    return std::to_wstring(id) + L" " + text + (grayed ? L" (grayed)" : L"");
}

std::wstring OtherItem(UINT id, bool grayed = false) {
    return ItemLine(id, (L"Item " + std::to_wstring(id)).c_str(), grayed);
}

// The handler of bin/CARDSHEL.dll with the machine installed into the DLL.
class HandlerOnMachine : public ::testing::Test {
protected:
    HandlerOnMachine() : m_installed(m_sim.InstallInto(m_library.Module())), m_handler(m_library) {}

    void SetUp() override { ASSERT_TRUE(m_handler.IsValid()); }

    // The menu's items after the handler was asked about the root.
    std::vector<std::wstring> MenuFor(const std::wstring& root, const std::vector<UINT>& ids = {}) {
        EXPECT_EQ(S_OK, m_handler.Select({root}));
        PopupMenu popup(ids);
        const HRESULT used = m_handler.Query(popup.Get());
        const std::vector<std::wstring> items = popup.Items();
        const bool inserted = !items.empty() && items[0] == ItemLine(HandlerClient::kFirstId, kMenuText);
        EXPECT_EQ(HRESULT(inserted ? 1 : 0), used);
        return items;
    }

    bool OffersItem(const std::string& scenario, const wchar_t* root = L"E:\\") {
        m_sim.Load(scenario);
        const std::vector<std::wstring> items = MenuFor(root);
        return items == std::vector<std::wstring>{ItemLine(HandlerClient::kFirstId, kMenuText)};
    }

    SimMachine m_sim;
    CardshelLibrary m_library;
    const SimMachine::Installation m_installed;
    HandlerClient m_handler;
};

TEST_F(HandlerOnMachine, DrivesOfferTheItemByTheirPlaceInTheDeviceTree) {
    // An entry of 243 characters, then "USBSTOR\SD": the list fills its
    // 512-byte buffer to the last terminator.
    const std::wstring full = std::wstring(243, L'X') + std::wstring(1, L'\0') + L"USBSTOR\\SD" +
                              std::wstring(2, L'\0');
    const struct {
        const char* name;
        std::string lines;
        bool offered;
    } cases[] = {
        {"SD slot: the volume's parent lists SD\\CLASS_STORAGE first", "drive E attach sd-slot\n", true},
        {"SD\\CLASS_STORAGE second only", "drive E attach sd-slot\ndrive E compatible-ids GenDisk SD\\CLASS_STORAGE\n",
         false},
        {"usbstor\\sd in lower case", "drive E attach sd-slot\ndrive E compatible-ids GenDisk usbstor\\sd\n", true},
        {"USBSTOR\\SD last in a full list",
         "drive E attach sd-slot\ndrive E compatible-ids raw " + RawList(full) + "\n", true},
        {"a list of 512 bytes without any terminator",
         "drive E attach sd-slot\ndrive E compatible-ids raw 5300 times 256\n", false},
        {"volume below the volume manager, in the SD disk's removal relations",
         "drive E attach sd-slot\ndrive E volume-parent volmgr\ndrive E removal-relations volume\n", true},
        {"the same, with the removal relations unreadable",
         "drive E attach sd-slot\ndrive E volume-parent volmgr\ndrive E removal-relations unreadable\n", false},
        {"the same, not among the removal relations",
         "drive E attach sd-slot\ndrive E volume-parent volmgr\ndrive E removal-relations USB\\OTHER\\1\n", false},
        {"reader listing USBSTOR\\SD, found through its removal relations",
         "drive E attach card-reader usbstor-sd\n", true},
        // A reader's disk ID with SD/MMC, on the SD bus, where SEND_CSD reaches the card.
        {"reader whose ID has SD/MMC, CSD 1.0", "disk 1 bus sd\ndrive E attach card-reader\n", true},
        {"reader whose ID has SD/MMC, CSD 2.0", "disk 1 bus sd\ndisk 1 csd 2.0 c-size 7\ndrive E attach card-reader\n",
         true},
        {"reader whose ID has SD/MMC, CSD structure 2",
         "disk 1 bus sd\ndisk 1 csd structure 2\ndrive E attach card-reader\n", false},
        {"reader whose ID has SD/MMC, CSD structure 3",
         "disk 1 bus sd\ndisk 1 csd structure 3\ndrive E attach card-reader\n", false},
        {"reader whose ID has SD/MMC on USB, which passes no SEND_CSD", "drive E attach card-reader\n", false},
        {"reader whose ID has SD/MMC, its driver's answer claiming more data and the other way",
         "disk 1 bus sd\ndisk 1 sd-answer-header 9 data-size 4096\ndisk 1 sd-answer-header 9 direction write\n"
         "drive E attach card-reader\n",
         true},
        {"reader whose ID has SD#MMC",
         "disk 1 bus sd\ndrive E attach card-reader\n"
         "drive E disk-id USBSTOR\\DISK&VEN_GENERIC&PROD_SD#MMC&REV_1.00\\1&0\n",
         true},
        {"reader whose ID has sd/mmc in lower case",
         "disk 1 bus sd\ndrive E attach card-reader\n"
         "drive E disk-id USBSTOR\\DISK&VEN_GENERIC&PROD_sd/mmc&REV_1.00\\1&0\n",
         false},
        {"reader whose drive cannot be opened", "disk 1 bus sd\ndrive E attach card-reader\nfail CreateFileW volume\n",
         false},
        {"USB stick", "drive E attach usb-stick\n", false},
        {"fixed disk", "drive E attach fixed-disk\n", false},
        {"CD-ROM", "drive E attach cd-rom\n", false},
        {"network drive", "drive E attach network\n", false},
        {"SD slot, the volume's detail unreadable",
         "drive E attach sd-slot\nfail SetupDiGetDeviceInterfaceDetailW after 1 times 1\n", false},
        {"SD slot, the volume's size query failing",
         "drive E attach sd-slot\nfail SetupDiGetDeviceInterfaceDetailW times 1\n", false},
        {"SD slot, no volume set", "drive E attach sd-slot\nfail SetupDiGetClassDevsW times 1\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offered, OffersItem(CardInE(c.lines))) << c.name;
}

TEST_F(HandlerOnMachine, ADriveRootInLowerCaseQualifies) {
    EXPECT_TRUE(OffersItem(CardInE("drive E attach sd-slot\n"), L"e:\\"));
}

TEST_F(HandlerOnMachine, AnUnreadableVolumeOrDiskHidesNoReaderBehindIt) {
    // Before E:, a reader found only through its removal relations, come C:
    // and D: on fixed disks: one without compatible IDs, one whose 600 bytes
    // of them do not fit the list's buffer.
    const std::string drives = "disk 1 sectors 30000\ndrive C disk 1\ndrive C attach fixed-disk\n"
                               "drive C compatible-ids\n"
                               "disk 2 sectors 30000\ndrive D disk 2\ndrive D attach fixed-disk\n"
                               "drive D compatible-ids raw 4100 times 300\n"
                               "disk 3 sectors 30000\ndrive E disk 3\n"
                               "drive E attach card-reader usbstor-sd\n";
    // The volumes are walked in drive order, two detail calls each, after
    // E:'s own volume name; then the disks.
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"every volume and disk readable", ""},
        {"C:'s volume's size query failing", "fail SetupDiGetDeviceInterfaceDetailW times 1\n"},
        {"C:'s volume's detail unreadable", "fail SetupDiGetDeviceInterfaceDetailW after 1 times 1\n"},
        {"C:'s volume name unreadable", "fail GetVolumeNameForVolumeMountPointW after 1 times 1\n"},
        {"C:'s disk's size query failing", "fail SetupDiGetDeviceInterfaceDetailW after 6 times 1\n"},
        {"C:'s disk's detail unreadable", "fail SetupDiGetDeviceInterfaceDetailW after 7 times 1\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(OffersItem(drives + c.fault)) << c.name;
    // E:'s own volume name is what the walk looks for.
    EXPECT_FALSE(OffersItem(drives + "fail GetVolumeNameForVolumeMountPointW times 1\n"));
}

TEST_F(HandlerOnMachine, TheDetectionLeavesNothingOpen) {
    for (const char* attach : {"sd-slot", "card-reader", "usb-stick", "card-reader usbstor-sd"}) {
        m_sim.Load(CardInE(std::string("drive E attach ") + attach + "\n"));
        MenuFor(L"E:\\");
        EXPECT_EQ(0, m_sim.OpenHandles()) << attach;
    }
}

TEST_F(HandlerOnMachine, TheFormatterStartsFromTheExtensionsFolderForTheDrive) {
    m_sim.Load(CardInE("drive E attach sd-slot\n"));
    ASSERT_EQ(2u, MenuFor(L"E:\\", {30}).size());
    m_sim.ClearLog();
    EXPECT_EQ(S_OK, m_handler.Invoke());
    const std::string file = Narrow((OwnFolder() + L"CARDWELL.EXE").c_str());
    EXPECT_EQ(std::vector<std::string>{"ShellExecuteW owner=0x1234 verb=(none) file=" + file +
                                       " directory=(none) show=0 parameters=E:"},
              m_sim.Calls("ShellExecuteW"));
}

// The menu configuration in the registry of the test's machine, removed again after each test.
class MenuConfiguration : public HandlerOnMachine {
protected:
    void SetUp() override {
        HandlerOnMachine::SetUp();
        RemoveKey();
        m_sim.Load(CardInE("drive E attach sd-slot\n"));
    }
    void TearDown() override { RemoveKey(); }

    static void RemoveKey() {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kConfigurationKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMakerKey);
    }

    // Sets a value of the key, made when missing; a REG_DWORD unless given bytes of another type.
    static void Set(const wchar_t* name, DWORD value) {
        SetBytes(name, REG_DWORD, &value, sizeof value);
    }
    static void SetBytes(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        UniqueRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kConfigurationKey, 0, nullptr, 0,
                                                   KEY_SET_VALUE, nullptr, key.Receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), bytes));
    }

    std::vector<std::wstring> Menu() { return MenuFor(L"E:\\", {10, 20, 30, 40}); }

    static std::vector<std::wstring> Expected(std::vector<std::wstring> others) {
        others.insert(others.begin(), ItemLine(HandlerClient::kFirstId, kMenuText));
        return others;
    }
};

TEST_F(MenuConfiguration, WithoutTheKeyOnlyTheItemIsAdded) {
    EXPECT_EQ(Expected({OtherItem(10), OtherItem(20), OtherItem(30), OtherItem(40)}), Menu());
}

TEST_F(MenuConfiguration, ListedItemsAreDeletedUnlessTheTypeSaysOtherwise) {
    Set(L"FormatMenuID2", 30);
    EXPECT_EQ(Expected({OtherItem(10), OtherItem(20), OtherItem(40)}), Menu()) << "no type: delete";

    Set(L"FormatMenuID0", 10);
    Set(L"FormatMenuType", 1);
    EXPECT_EQ(Expected({OtherItem(20), OtherItem(40)}), Menu()) << "type 1";

    Set(L"FormatMenuType", 2);
    EXPECT_EQ(Expected({OtherItem(10, true), OtherItem(20), OtherItem(30, true), OtherItem(40)}), Menu())
        << "type 2: gray";

    for (DWORD type : {0u, 3u}) {
        Set(L"FormatMenuType", type);
        EXPECT_EQ(Expected({OtherItem(10), OtherItem(20), OtherItem(30), OtherItem(40)}), Menu()) << type;
    }
}

TEST_F(MenuConfiguration, AnIdNotInTheMenuAndAnEmptySlotChangeNothing) {
    Set(L"FormatMenuID0", 99);
    Set(L"FormatMenuID1", 0);
    Set(L"FormatMenuID3", 40);
    EXPECT_EQ(Expected({OtherItem(10), OtherItem(20), OtherItem(30)}), Menu());
}

TEST_F(MenuConfiguration, AValueLongerThanFourBytesCountsAsAbsent) {
    const ULONGLONG id = 20;
    SetBytes(L"FormatMenuID1", REG_QWORD, &id, sizeof id);
    Set(L"FormatMenuID2", 30);
    const BYTE gray[8] = {2};
    SetBytes(L"FormatMenuType", REG_BINARY, gray, sizeof gray);
    EXPECT_EQ(Expected({OtherItem(10), OtherItem(20), OtherItem(40)}), Menu())
        << "20 stays, 30 is deleted as the type's default says";
}

TEST_F(MenuConfiguration, WithoutACommandIdLeftTheMenuStaysAsItWas) {
    Set(L"FormatMenuID0", 10);
    ASSERT_EQ(S_OK, m_handler.Select({L"E:\\"}));
    const struct {
        UINT first, last;
        HRESULT used;
        std::vector<std::wstring> items;
    } cases[] = {
        {150, 150, 1, {ItemLine(150, kMenuText), OtherItem(20)}},
        {151, 150, 0, {OtherItem(10), OtherItem(20)}},
    };
    for (const auto& c : cases) {
        PopupMenu popup({10, 20});
        EXPECT_EQ(c.used, m_handler.Query(popup.Get(), CMF_NORMAL, 0, c.first, c.last)) << c.first;
        EXPECT_EQ(c.items, popup.Items()) << c.first;
    }
}

TEST_F(MenuConfiguration, OnlyTheMenuOfAnSDDriveIsTouched) {
    Set(L"FormatMenuID0", 10);
    m_sim.Load(CardInE("drive E attach usb-stick\n"));
    EXPECT_EQ((std::vector<std::wstring>{OtherItem(10), OtherItem(20), OtherItem(30), OtherItem(40)}), Menu());
}

} // namespace
