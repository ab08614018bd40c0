// The process's token as the scenario's user has it, and the calls of an
// administrator check.
#include <windows.h>
#include <sddl.h>

#include "sim_fixture.h"

namespace {

// Where an administrator check, made as the formatter's dialog makes it, stopped.
struct Check {
    std::string stoppedAt; // empty when it ran through
    DWORD error = NO_ERROR;
    bool admin = false;
};

Check CheckAdministrator() {
    Check check;
    const auto stop = [&](const char* step) {
        check.stoppedAt = step;
        check.error = ::GetLastError();
        return check;
    };
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return stop("OpenProcessToken");
    const UniqueHandle token(opened);
    DWORD length = 0;
    if (::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &length))
        return stop("length query");
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return stop("length query's error");
    std::vector<DWORD> buffer(length / sizeof(DWORD) + 1);
    if (!::GetTokenInformation(token.Get(), TokenGroups, buffer.data(), length, &length))
        return stop("GetTokenInformation");
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &administrators))
        return stop("AllocateAndInitializeSid");
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && !check.admin; ++i)
        check.admin = ::EqualSid(groups->Groups[i].Sid, administrators) != FALSE;
    if (::FreeSid(administrators))
        return stop("FreeSid");
    return check;
}

std::string SidString(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return "(none)";
    const std::string narrow = Narrow(text);
    ::LocalFree(text);
    return narrow;
}

class TokenTest : public SimTest {};

TEST_F(TokenTest, TheCheckMeetsTheScenariosUser) {
    struct Case {
        const char* scenario;
        const char* stoppedAt;
        DWORD error;
        bool admin;
    };
    const Case cases[] = {
        {"", "", NO_ERROR, true},
        {"user admin", "", NO_ERROR, true},
        {"user standard", "", NO_ERROR, false},
        {"fail OpenProcessToken", "OpenProcessToken", ERROR_ACCESS_DENIED, false},
        {"token length-query-succeeds", "length query", NO_ERROR, false},
        {"fail GetTokenInformation", "GetTokenInformation", ERROR_ACCESS_DENIED, false},
        // Only the calls with a buffer count: the one sized call is the first.
        {"fail GetTokenInformation after 1", "", NO_ERROR, true},
        {"fail AllocateAndInitializeSid", "AllocateAndInitializeSid", ERROR_NOT_ENOUGH_MEMORY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        m_sim.Load(c.scenario);
        const Check check = CheckAdministrator();
        EXPECT_EQ(check.stoppedAt, c.stoppedAt);
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(check.admin, c.admin);
        // Whatever the outcome, an opened token is closed and a made SID freed.
        const std::string stoppedAt = c.stoppedAt;
        EXPECT_EQ(m_sim.Calls("CloseHandle token").size(), stoppedAt == "OpenProcessToken" ? 0u : 1u);
        EXPECT_EQ(m_sim.Calls("FreeSid S-1-5-32-544").size(), stoppedAt.empty() ? 1u : 0u);
    }
}

TEST_F(TokenTest, TheGroupsAreLaidOutAsTheSystemLaysThemOut) {
    struct Case {
        const char* user;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"user admin", {"S-1-1-0", "S-1-5-32-544", "S-1-5-32-545", "S-1-5-4", "S-1-5-11"}},
        {"user standard", {"S-1-1-0", "S-1-5-32-545", "S-1-5-4", "S-1-5-11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        m_sim.Load(c.user);
        HANDLE opened = nullptr;
        ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened));
        const UniqueHandle token(opened);
        DWORD length = 0;
        EXPECT_FALSE(::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &length));
        ASSERT_GT(length, sizeof(TOKEN_GROUPS));
        std::vector<BYTE> buffer(length);
        DWORD again = 0;
        EXPECT_FALSE(::GetTokenInformation(token.Get(), TokenGroups, buffer.data(), length - 1, &again));
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(again, length);
        ASSERT_TRUE(::GetTokenInformation(token.Get(), TokenGroups, buffer.data(), length, &again));

        // Read back with the system's own SID calls; every SID lies in the buffer.
        const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
        std::vector<std::string> seen;
        for (DWORD i = 0; i < groups->GroupCount; ++i) {
            const BYTE* sid = static_cast<const BYTE*>(groups->Groups[i].Sid);
            ASSERT_TRUE(::IsValidSid(groups->Groups[i].Sid));
            EXPECT_TRUE(sid >= buffer.data() && sid + ::GetLengthSid(groups->Groups[i].Sid) <= buffer.data() + length);
            EXPECT_TRUE(groups->Groups[i].Attributes & SE_GROUP_ENABLED);
            seen.push_back(SidString(groups->Groups[i].Sid));
        }
        EXPECT_EQ(seen, c.groups);
    }
}

TEST_F(TokenTest, WhatTheTokenRefuses) {
    m_sim.Load("");
    HANDLE opened = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &opened));
    UniqueHandle token(opened);
    BYTE buffer[256];
    DWORD length = 0;
    EXPECT_FALSE(::GetTokenInformation(token.Get(), TokenGroups, buffer, sizeof buffer, &length));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened));
    token.Reset(opened);
    EXPECT_FALSE(::GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &length));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(::GetTokenInformation(token.Get(), TokenGroups, buffer, sizeof buffer, &length));

    // A SID the check did not allocate is not freed.
    PSID everyone = reinterpret_cast<const TOKEN_GROUPS*>(buffer)->Groups[0].Sid;
    EXPECT_EQ(::FreeSid(everyone), everyone);
    EXPECT_EQ(m_sim.Log().back(), "FreeSid S-1-1-0 -> fail");
    token.Reset();
    const std::vector<std::string> expected = {
        "OpenProcessToken access=0x20",
        "GetTokenInformation TokenGroups size=256 -> fail",
        "OpenProcessToken access=0x8",
        "CloseHandle token",
        "GetTokenInformation class=1 size=256 -> fail",
        "GetTokenInformation TokenGroups size=256",
        "FreeSid S-1-1-0 -> fail",
        "CloseHandle token",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(TokenTest, OtherProcessesTokensAreTheSystems) {
    m_sim.Load("user standard");
    const UniqueHandle self(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, ::GetCurrentProcessId()));
    ASSERT_TRUE(self.IsValid());
    HANDLE opened = nullptr;
    ASSERT_TRUE(::OpenProcessToken(self.Get(), TOKEN_QUERY, &opened));
    const UniqueHandle token(opened);
    DWORD length = 0;
    EXPECT_FALSE(::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &length));
    EXPECT_GT(length, 0u);
    EXPECT_TRUE(m_sim.Log().empty());
}

} // namespace
