#pragma once

#include <cstdint>

// What the DD functions of the card command library and of our device manager
// answer: 0 for success, else the reason.
constexpr std::int32_t DD_SUCCESS = 0;
constexpr std::int32_t DD_ERR_NOT_SD_DRIVE = 0x1001;  // DDInit: no SD card drive behind the letter
constexpr std::int32_t DD_ERR_BAD_DRIVE = 0x1002;     // drive number outside 1 to 26
constexpr std::int32_t DD_ERR_PARAM = 0x1003;         // a required pointer is null
constexpr std::int32_t DD_ERR_MEMORY = 0x1004;        // no memory for a controller or a record
constexpr std::int32_t DD_ERR_LOCK_REFUSED = 0x1006;  // DDLockDrive: another program holds the drive;
                                                      // CARDLINK's and CARDHUB's only check the handle
constexpr std::int32_t DD_ERR_ALREADY_INIT = 0x1081;  // DDSysInit while initialised
constexpr std::int32_t DD_ERR_NOT_INIT = 0x1082;      // any other export before DDSysInit
constexpr std::int32_t DD_ERR_UNSUPPORTED_SYSTEM = 0x1083; // CARDHUB.DLL's DDSysInit before Windows 2000
constexpr std::int32_t DD_ERR_HANDLES_OPEN = 0x1101;  // DDSysFini with a handle open
constexpr std::int32_t DD_ERR_BAD_HANDLE = 0x1102;    // the DD handle is not open
constexpr std::int32_t DD_ERR_NO_HANDLE = 0x1103;     // DDInit: every slot in use
constexpr std::int32_t DD_ERR_NO_SD_DRIVE = 0x1181;   // not an SD card drive, or none left to bind
constexpr std::int32_t DD_ERR_OPEN = 0x1200;          // the drive's devices cannot be opened or queried
constexpr std::int32_t DD_ERR_IO = 0x1300;            // a device request failed

// DDChkSDCard's status bits.
constexpr std::uint16_t DD_CARD_PRESENT = 0x0001;
constexpr std::uint16_t DD_CARD_WRITE_PROTECTED = 0x0002;
constexpr std::uint16_t DD_CARD_HIGH_CAPACITY = 0x0004;
