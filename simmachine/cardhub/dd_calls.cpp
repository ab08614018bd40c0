#include "dd_calls.h"

namespace {

struct DDName {
    const char* name;
    DDCall call;
};

constexpr DDName kDDNames[] = {
    {"DDSysInit", DDCall::kSysInit},     {"DDSysFini", DDCall::kSysFini},
    {"DDInit", DDCall::kInit},           {"DDFini", DDCall::kFini},
    {"DDIdentify", DDCall::kIdentify},   {"DDReadPT", DDCall::kReadPT},
    {"DDWritePT", DDCall::kWritePT},     {"DDChkSDCard", DDCall::kChkSDCard},
    {"DDEnumSDDrive", DDCall::kEnumSDDrive}, {"DDLockDrive", DDCall::kLockDrive},
    {"DDUnlockDrive", DDCall::kUnlockDrive}, {"DDSecureIdentify", DDCall::kSecureIdentify},
};

} // namespace

bool FindDDCall(const std::string& name, DDCall& call) {
    for (const DDName& entry : kDDNames)
        if (name == entry.name) {
            call = entry.call;
            return true;
        }
    return false;
}
