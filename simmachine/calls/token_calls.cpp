// The process's token as the scenario's user has it, and the SID calls of an
// administrator check.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

// A well-known SID: its identifier authority (the last of its six bytes) and sub-authorities.
struct KnownSid {
    BYTE authority;
    std::vector<DWORD> subAuthorities;
};

const KnownSid kEveryone = {1, {0}};
const KnownSid kAdministrators = {5, {32, 544}};
const KnownSid kUsers = {5, {32, 545}};
const KnownSid kInteractive = {5, {4}};
const KnownSid kAuthenticatedUsers = {5, {11}};

constexpr DWORD kGroupAttributes = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

// The token's groups in the order the system lists them; an administrator's
// hold the Administrators group, after the first, so that a check must look on.
std::vector<const KnownSid*> GroupsOf(User user) {
    if (user == User::kAdmin)
        return {&kEveryone, &kAdministrators, &kUsers, &kInteractive, &kAuthenticatedUsers};
    return {&kEveryone, &kUsers, &kInteractive, &kAuthenticatedUsers};
}

DWORD GroupsLength(const std::vector<const KnownSid*>& groups) {
    DWORD length = offsetof(TOKEN_GROUPS, Groups) + static_cast<DWORD>(groups.size() * sizeof(SID_AND_ATTRIBUTES));
    for (const KnownSid* sid : groups)
        length += ::GetSidLengthRequired(static_cast<UCHAR>(sid->subAuthorities.size()));
    return length;
}

// TOKEN_GROUPS as the system lays it out: the array, then the SIDs it points to.
void WriteGroups(const std::vector<const KnownSid*>& groups, void* buffer) {
    auto* out = static_cast<TOKEN_GROUPS*>(buffer);
    out->GroupCount = static_cast<DWORD>(groups.size());
    BYTE* next = reinterpret_cast<BYTE*>(&out->Groups[groups.size()]);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const KnownSid& known = *groups[i];
        SID_IDENTIFIER_AUTHORITY authority = {{0, 0, 0, 0, 0, known.authority}};
        const BYTE count = static_cast<BYTE>(known.subAuthorities.size());
        ::InitializeSid(next, &authority, count);
        for (BYTE n = 0; n < count; ++n)
            *::GetSidSubAuthority(next, n) = known.subAuthorities[n];
        out->Groups[i].Sid = next;
        out->Groups[i].Attributes = kGroupAttributes;
        next += ::GetSidLengthRequired(count);
    }
}

// "S-1-5-32-544"; an authority beyond 32 bits in hex, as the system writes it.
std::string SidText(const SID_IDENTIFIER_AUTHORITY& authority, const std::vector<DWORD>& subAuthorities) {
    std::uint64_t value = 0;
    for (BYTE byte : authority.Value)
        value = (value << 8) | byte;
    std::string text = "S-1-" + (value >> 32 ? Hex(value) : std::to_string(value));
    for (DWORD sub : subAuthorities)
        text += "-" + std::to_string(sub);
    return text;
}

std::string SidText(PSID sid) {
    if (!sid || !::IsValidSid(sid))
        return "(invalid)";
    std::vector<DWORD> subAuthorities;
    for (BYTE n = 0; n < *::GetSidSubAuthorityCount(sid); ++n)
        subAuthorities.push_back(*::GetSidSubAuthority(sid, n));
    return SidText(*::GetSidIdentifierAuthority(sid), subAuthorities);
}

std::string InformationName(TOKEN_INFORMATION_CLASS infoClass) {
    return infoClass == TokenGroups ? "TokenGroups" : "class=" + std::to_string(infoClass);
}

DWORD AnswerTokenInformation(Machine& machine, const SystemObject* token, TOKEN_INFORMATION_CLASS infoClass,
                             LPVOID info, DWORD length, PDWORD returned) {
    if (!token || token->kind != SystemObject::kToken)
        return ERROR_INVALID_HANDLE;
    if (!(token->access & TOKEN_QUERY))
        return ERROR_ACCESS_DENIED;
    // Of the token's information only its groups are the machine's.
    if (infoClass != TokenGroups)
        return ERROR_INVALID_PARAMETER;
    if (!returned)
        return ERROR_NOACCESS;
    const std::vector<const KnownSid*> groups = GroupsOf(machine.Script().user);
    *returned = GroupsLength(groups);
    if (length == 0)
        return machine.Script().tokenLengthQuerySucceeds ? NO_ERROR : ERROR_INSUFFICIENT_BUFFER;
    if (machine.Faults().Fails(Request::kGetTokenInformation))
        return ERROR_ACCESS_DENIED;
    if (length < *returned)
        return ERROR_INSUFFICIENT_BUFFER;
    if (!info)
        return ERROR_NOACCESS;
    WriteGroups(groups, info);
    return NO_ERROR;
}

} // namespace

// The machine's token for the process itself; the system's for any other process.
BOOL WINAPI SimOpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
    if (process != ::GetCurrentProcess())
        return ::OpenProcessToken(process, access, token);
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        HANDLE opened = nullptr;
        if (!token)
            error = ERROR_NOACCESS;
        else if (machine.Faults().Fails(Request::kOpenProcessToken))
            error = ERROR_ACCESS_DENIED;
        else if (!(opened = machine.Objects().Open({SystemObject::kToken, access})))
            error = ERROR_NO_SYSTEM_RESOURCES;
        else
            *token = opened;
        machine.Log().Add("OpenProcessToken access=" + Hex(access), error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimGetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                   PDWORD returned) {
    if (!OwnsObject(token))
        return ::GetTokenInformation(token, infoClass, info, length, returned);
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        error = AnswerTokenInformation(machine, machine.Objects().Find(token), infoClass, info, length, returned);
        machine.Log().Add("GetTokenInformation " + InformationName(infoClass) + " size=" + std::to_string(length),
                          error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimAllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD sub0, DWORD sub1,
                                        DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                                        PSID* sid) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        const DWORD given[] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
        const std::vector<DWORD> subAuthorities(given, given + std::min<BYTE>(count, 8));
        const std::string asked = authority ? SidText(*authority, subAuthorities) : "(none)";
        BOOL made = FALSE;
        if (machine.Faults().Fails(Request::kAllocateSid))
            error = ERROR_NOT_ENOUGH_MEMORY;
        else if (!(made = ::AllocateAndInitializeSid(authority, count, sub0, sub1, sub2, sub3, sub4, sub5, sub6,
                                                     sub7, sid)))
            error = ::GetLastError();
        else
            machine.Sids().insert(*sid);
        machine.Log().Add("AllocateAndInitializeSid " + asked, made != FALSE);
        return made;
    });
}

BOOL WINAPI SimEqualSid(PSID first, PSID second) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        const BOOL equal = ::EqualSid(first, second);
        if (!::IsValidSid(first) || !::IsValidSid(second))
            error = ERROR_INVALID_SID;
        machine.Log().Add("EqualSid " + SidText(first) + " " + SidText(second) + (equal ? " equal" : " unequal"));
        return equal;
    });
}

// Only SIDs that AllocateAndInitializeSid made may be freed; any other is left alone.
PVOID WINAPI SimFreeSid(PSID sid) {
    return WithMachine(PVOID(sid), [&](Machine& machine) -> PVOID {
        const bool made = machine.Sids().erase(sid) != 0;
        machine.Log().Add("FreeSid " + SidText(sid), made);
        return made ? ::FreeSid(sid) : sid;
    });
}
