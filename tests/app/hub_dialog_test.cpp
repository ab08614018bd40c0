// The formatter's dialog as a user installs it, with our CARDHUB.DLL: it
// lists the SD card drives with their capacity, formats a card of the SD bus
// and one of a USB reader, and refuses a write-protected card.
#include "device_writes.h"
#include "dialog_driver.h"
#include "hub_run_fixture.h"
#include "resource.h"

namespace {

class HubDialogTest : public HubRunTest {
protected:
    HWND OpenDialog(const std::string& lines) {
        Launch(L"", Scenario(lines));
        return WaitForMainDialog(m_program->ProcessId());
    }
    // Start on the selected drive, confirmed, and the completion answered.
    void FormatSelected(HWND dialog) {
        Click(dialog, IDOK);
        AnswerBox(IDS_CONFIRM_FORMAT, IDOK);
        AnswerBox(IDS_FORMAT_COMPLETE, IDOK);
    }
};

TEST_F(HubDialogTest, AWriteProtectedCardIsRefusedAtStart) {
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    const HWND dialog =
        OpenDialog(kSystemDisk + CardIn('E', 1, card) + "drive E attach sd-slot\ndisk 1 write-protected\n");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ListItems(dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    Click(dialog, IDOK);
    AnswerBox(IDS_CONFIRM_FORMAT, IDOK);
    AnswerBox(IDS_ERR_WRITE_PROTECTED, IDOK);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(WaitForExit(), 0u);
    EXPECT_EQ(card.Digest(), before);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(HubDialogTest, ListsTheSdCardDrivesAndFormatsTheirCards) {
    ASSERT_FALSE(FormatOut().empty()) << "CARDWELL_FORMAT_OUT names the folder for the images";
    const CardImage slot(FormatOut() + L"hub-dialog-sd.img"), reader(FormatOut() + L"hub-dialog-usb.img");
    ASSERT_TRUE(slot.Create(kSmallCard));
    ASSERT_TRUE(reader.Create(4 * kSmallCard));
    const std::string lines = kSystemDisk + CardIn('E', 1, slot) + "drive E attach sd-slot\n" +
                              CardIn('F', 2, reader) + "drive F attach card-reader\n" +
                              // The reader's empty slot, a USB stick and a USB hard disk are no SD card drives.
                              "disk 3 sectors 1\ndisk 3 media absent\n"
                              "drive G disk 3\ndrive G attach card-reader lun 1\n"
                              "disk 4 sectors 65536\ndrive H disk 4\ndrive H attach usb-stick\n"
                              "disk 5 sectors 65536\ndrive I disk 5\ndrive I attach usb-disk\n";
    const HWND dialog = OpenDialog(lines);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ListItems(dialog, IDC_DRIVE), (std::vector<std::wstring>{L"E:\\", L"F:\\"}));
    EXPECT_EQ(ControlText(dialog, IDC_CAPACITY), L"32.0MB");
    FormatSelected(dialog);

    SelectListItem(dialog, IDC_DRIVE, 1);
    EXPECT_EQ(ControlText(dialog, IDC_CAPACITY), L"128.0MB");
    FormatSelected(dialog);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(WaitForExit(), 0u);
    EXPECT_FALSE(Calls("WriteFile disk:1").empty());
    EXPECT_FALSE(Calls("WriteFile disk:2").empty());
    EXPECT_EQ(WritesReaching(Log(), "CGHI", {3, 4, 5, 9}), std::vector<std::string>());
}

} // namespace
