#include "administrator_check.h"

#include <windows.h>

#include <vector>

#include "error_object.h"
#include "unique_handle.h"

namespace {

enum : std::int32_t {
    kLocOpenToken = 208,
    kLocGroupsLength = 212,
    kLocReadGroups = 218,
    kLocAdministratorsSid = 224,
};

[[noreturn]] void Fail(std::int32_t location) {
    throw ErrorObject(kOriginDialog, location, kErrGeneral);
}

// A SID from AllocateAndInitializeSid, freed with FreeSid.
class AllocatedSid {
public:
    AllocatedSid() = default;
    AllocatedSid(const AllocatedSid&) = delete;
    AllocatedSid& operator=(const AllocatedSid&) = delete;
    ~AllocatedSid() {
        if (m_sid)
            ::FreeSid(m_sid);
    }
    PSID* Out() { return &m_sid; }
    PSID Get() const { return m_sid; }

private:
    PSID m_sid = nullptr;
};

} // namespace

bool IsUserAdministrator() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        Fail(kLocOpenToken);
    const UniqueHandle ownedToken(token);

    DWORD length = 0;
    if (::GetTokenInformation(token, TokenGroups, nullptr, 0, &length))
        Fail(kLocGroupsLength);
    std::vector<BYTE> buffer(length);
    if (!::GetTokenInformation(token, TokenGroups, buffer.data(), length, &length))
        Fail(kLocReadGroups);

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    AllocatedSid administrators;
    if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                    0, 0, 0, administrators.Out()))
        Fail(kLocAdministratorsSid);

    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (::EqualSid(groups->Groups[i].Sid, administrators.Get()))
            return true;
    return false;
}
