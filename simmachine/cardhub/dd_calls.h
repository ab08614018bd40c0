#pragma once

#include <cstdint>
#include <string>

// The twelve functions of the device manager library, in export order.
enum class DDCall {
    kSysInit,
    kSysFini,
    kInit,
    kFini,
    kIdentify,
    kReadPT,
    kWritePT,
    kChkSDCard,
    kEnumSDDrive,
    kLockDrive,
    kUnlockDrive,
    kSecureIdentify,
};

// False when the name is not one of them.
bool FindDDCall(const std::string& name, DDCall& call);

// The stand-in's own answers when nothing else is scripted.
enum : std::int32_t {
    kDDNoCard = 4481,         // no such drive, or the card is gone
    kDDWriteProtected = 4482, // the card's write-protect switch is on
    kDDOutOfRange = 4483,     // sectors beyond the card's end
};

// A DD result with its spelling in the log: as the scenario wrote it, or in
// decimal for the stand-in's own answers.
struct DDResult {
    std::int32_t value = 0;
    std::string text = "0";

    static DDResult Own(std::int32_t value) { return {value, std::to_string(value)}; }
    bool operator==(const DDResult& other) const { return value == other.value && text == other.text; }
};
