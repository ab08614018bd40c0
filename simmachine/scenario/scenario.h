#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dd_calls.h"
#include "requests.h"

// A machine as a scenario text describes it; see scenario_parser.h for the language.

// The physical drive numbers a scenario may use.
constexpr unsigned kMaxDiskNumber = 99;
// The largest size a disk may report: its bytes fit a signed 64-bit number.
constexpr std::uint64_t kMaxReportedSectors = 0x7FFFFFFFFFFFFFFFull / 512;

struct SystemVersion {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
};

// How long a held write waits for its release unless the scenario says, and
// the most it may say: nothing waits for good.
constexpr DWORD kDefaultHoldLimitMs = 60000;
constexpr DWORD kMaxHoldLimitMs = 600000;

// The write after the first `after` writes to a disk waits until a test
// releases it, or until the limit passes.
struct WriteHoldRule {
    std::uint32_t after = 0;
    DWORD limitMs = kDefaultHoldLimitMs;

    bool operator==(const WriteHoldRule& other) const { return after == other.after && limitMs == other.limitMs; }
};

// A card's CSD register as a scenario gives it; the fields a version lacks are ignored.
struct CsdFields {
    std::uint32_t structure = 0; // CSD_STRUCTURE: 0 version 1.0, 1 version 2.0
    std::uint32_t cSize = 0;     // 12 bits in version 1.0, 22 in version 2.0
    std::uint32_t cSizeMult = 0; // version 1.0 only
    std::uint32_t readBlLen = 9;
    std::uint32_t sectorSize = 127;
};

// What a card's SD commands read and write: its registers, and the data
// areas behind its security commands.
enum class CardData { kCsd, kSdStatus, kScr, kSecure, kMkb, kMid, kChallenge, kResponse };

// What an area holds before a command writes it: these bytes, then byte i is seed + i (mod 256).
struct AreaFill {
    std::vector<std::uint8_t> bytes;
    std::uint8_t seed = 0;

    bool operator==(const AreaFill& other) const { return bytes == other.bytes && seed == other.seed; }
};

// The registers and data of the card in a disk, as its SD commands read them.
struct CardDescription {
    std::optional<CsdFields> csd;          // none: follows from the size the disk reports
    std::optional<std::uint8_t> structure; // a reserved CSD_STRUCTURE (2 or 3) over the CSD's own
    bool scr = true;                       // the card answers SEND_SCR
    std::uint32_t protectedArea = 0;       // the SD status field SIZE_OF_PROTECTED_AREA, as the card holds it
    std::map<CardData, AreaFill> fills;    // of the areas; one left out starts as its read command's pattern
};

// What the SD bus driver writes into the header of its answer to one
// command, over what the record said; the data it moves is the record's.
struct AnswerHeader {
    std::optional<std::uint32_t> dataBytes; // the device data buffer size
    std::optional<std::uint32_t> direction; // the descriptor's transfer direction
};

// What a disk's physical drive says of itself where the scenario's disk lines
// say it; the rest follows from the attachment of a drive on it.
struct DiskIdentityLines {
    std::optional<DWORD> bus;            // STORAGE_BUS_TYPE of the physical drive
    std::optional<bool> removableMedia;  // the descriptor's RemovableMedia flag
    std::optional<std::string> vendor;   // its INQUIRY vendor and product strings
    std::optional<std::string> product;
};

// What a disk's physical drive says of itself in its device descriptor, its
// lines and its attachment taken together.
struct DiskIdentity {
    DWORD bus = BusTypeSd;
    bool removableMedia = true;
    std::string vendor;
    std::string product;
};

// A disk of the machine: what backs it and how its card behaves.
struct DiskDescription {
    std::uint32_t sectors = 0;    // in memory, when no image file is named
    std::wstring imagePath;       // an existing image file that backs the disk
    bool writeProtected = false;
    bool mediaPresent = true;     // false: a reader's slot with no card in it
    bool floppy = false;          // a floppy drive, as its media types say
    DiskIdentityLines identity;
    std::map<std::uint8_t, AnswerHeader> answerHeaders; // by SD command index
    CardDescription card;
    std::optional<std::uint32_t> pullAfterWrites;
    std::optional<std::uint64_t> reportedSectors; // the size it answers, at least what it holds
    std::optional<WriteHoldRule> hold;
    int line = 0;                 // where it was defined, for errors found when it is built
};

// What DDIdentify, DDSecureIdentify and DDChkSDCard answer for one drive
// instead of what its card would give.
struct HubAnswers {
    std::optional<std::uint32_t> protectedSectors;
    std::optional<std::uint32_t> heads;
    std::optional<std::uint32_t> sectorsPerTrack;
    std::optional<std::uint32_t> bytesPerSector;
    std::optional<std::uint32_t> status;
};

// What holds a drive, as the device tree shows it.
enum class Attachment { kSdSlot, kCardReader, kUsbStick, kUsbDisk, kFixedDisk, kCdRom, kNetwork };

// A drive's nodes in the device tree: the disk (or CD-ROM) that holds it and
// its volume. Filled with the attachment's defaults, which later lines override.
struct DriveAttachment {
    Attachment kind = Attachment::kSdSlot;
    unsigned device = 0; // the number its device's IDs carry: the disk's, or a reader's first disk's
    std::wstring diskId;
    std::wstring volumeId;                                  // empty: follows from the disk's
    std::optional<std::vector<std::uint8_t>> compatibleIds; // the property's bytes; none: the disk has none
    bool volumeBelowDisk = true;                            // else below the volume manager
    std::optional<std::vector<std::wstring>> removalRelations; // none: unreadable; L"volume": its own volume
};

// A drive letter of the machine: the disk it is on and how the system and
// the device manager library show it.
struct DriveDescription {
    unsigned disk = 0;
    bool held = false; // another program keeps files open on it
    bool sd = true;    // reported by DDEnumSDDrive
    std::optional<std::uint8_t> biosUnit;
    std::wstring volumeGuid; // "{...}" of its volume name; empty: one of the drive's own
    HubAnswers hub;
    std::optional<DriveAttachment> attachment; // none: a removable drive outside the device tree
    std::vector<unsigned> spans; // further disks its volume lies on, after its own
};

struct FailRule {
    Request request = Request::kCreateFile;
    Target target = Target::kAny;
    std::optional<std::uint8_t> index; // an SD command's index: only those commands count
    std::uint32_t after = 0;           // the first calls that still succeed
    std::optional<std::uint32_t> times; // then this many fail; none: all the rest
};

// Who runs the program: the token's groups hold the Administrators group or not.
enum class User { kAdmin, kStandard };

struct Scenario {
    SystemVersion system;
    User user = User::kAdmin;
    // What GetWindowsDirectoryW answers; empty: the system's own folder.
    std::wstring userWindowsFolder;
    bool tokenLengthQuerySucceeds = false; // GetTokenInformation without a buffer answers TRUE
    std::map<unsigned, DiskDescription> disks;
    std::map<wchar_t, DriveDescription> drives; // by upper-case letter
    std::map<DDCall, std::vector<DDResult>> results;
    std::optional<std::uint32_t> initHandle;
    std::optional<std::uint32_t> mask;
    std::set<std::string> missingProcs;
    bool libraryMissing = false;
    std::vector<FailRule> failures;
    std::wstring logPath;
    // "log none": no call is logged, for runs whose memory is measured over millions of calls.
    bool keepCalls = true;
    wchar_t windowsDrive = L'C'; // the drive of the Windows and system folders
};
