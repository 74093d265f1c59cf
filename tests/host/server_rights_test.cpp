// What a server may do beyond loading plug-ins: it starts inside the servers'
// job, which keeps it from the machine's user interface, and with a token
// that holds no Administrators group and no privilege but a standard user's
// two. Wine keeps neither limit; what it does not even report is skipped
// there with the reason.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/servers/server_rights.h"
#include "host/servers/server_slot.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::unique_ptr<heliodrum::CServerSlot> StartServer(HANDLE job) {
    heliodrum::SSlotLaunch launch;
    launch.executable = ServerOfThisBuild();
    launch.kind = BuildArch() == "x86" ? heliodrum::EModuleKind::kX86 : heliodrum::EModuleKind::kX64;
    launch.startSeconds = 90;
    launch.job = job;
    std::string error;
    std::unique_ptr<heliodrum::CServerSlot> server = heliodrum::CServerSlot::Start(launch, error);
    EXPECT_TRUE(server) << error;
    return server;
}

// A token's information of one class.
std::vector<ULONGLONG> Information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<ULONGLONG> memory((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG) + 1, 0);
    if (!GetTokenInformation(token, kind, memory.data(), size, &size)) memory.clear();
    return memory;
}

std::wstring PrivilegeName(LUID privilege) {
    wchar_t name[128];
    DWORD length = 128;
    return LookupPrivilegeNameW(nullptr, &privilege, name, &length) ? std::wstring(name, length) : L"?";
}

TEST(ServerRights, AServerStartsInsideTheJobThatKeepsItFromTheMachinesUserInterface) {
    std::string problem;
    const CScopedKernelHandle job = heliodrum::MakeServersJob(problem);
    ASSERT_TRUE(job) << problem;
    const auto server = StartServer(job.Get());
    ASSERT_TRUE(server);
    BOOL inJob = FALSE;
    ASSERT_TRUE(IsProcessInJob(server->ProcessHandle(), job.Get(), &inJob));
    EXPECT_TRUE(inJob);
    // Wine keeps the servers' lives to the job's, but reports no limit
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {};
    const bool read =
        QueryInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr) &&
        QueryInformationJobObject(job.Get(), JobObjectBasicUIRestrictions, &ui, sizeof ui, nullptr);
    if (UnderWine() && (!read || ui.UIRestrictionsClass == 0))
        GTEST_SKIP() << "Wine does not report a job's limits, nor keep its UI limits (error " << GetLastError() << ")";
    ASSERT_TRUE(read) << GetLastError();
    EXPECT_EQ("", problem);
    EXPECT_TRUE(limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
    EXPECT_EQ(heliodrum::kServerUiLimits, ui.UIRestrictionsClass);
    server->Stop();
}

// What is wrong with a token for a server: an Administrators group that is
// not deny-only, a privilege beyond a standard user's two.
std::vector<std::string> TooMuchIn(HANDLE token) {
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    std::vector<std::string> wrong;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) return {"no SID"};
    const std::vector<ULONGLONG> groups = Information(token, TokenGroups);
    if (groups.empty()) return {"no groups"};
    const TOKEN_GROUPS* listed = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < listed->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = listed->Groups[i];
        if (EqualSid(group.Sid, administrators) &&
            (!(group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) || (group.Attributes & SE_GROUP_ENABLED)))
            wrong.push_back("the Administrators group is enabled (attributes " + std::to_string(group.Attributes) +
                            ")");
    }
    const std::vector<ULONGLONG> privileges = Information(token, TokenPrivileges);
    if (privileges.empty()) return {"no privileges"};
    const TOKEN_PRIVILEGES* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(privileges.data());
    for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
        const std::wstring name = PrivilegeName(held->Privileges[i].Luid);
        if (name != SE_CHANGE_NOTIFY_NAME && name != SE_INC_WORKING_SET_NAME)
            wrong.push_back("it holds " + std::string(name.begin(), name.end()));
    }
    return wrong;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "; ") + text;
    return joined;
}

TEST(ServerRights, TheServersTokenHoldsNoAdministratorsGroupAndNoPrivilegeBeyondAStandardUsers) {
    std::string problem;
    const CScopedKernelHandle token = heliodrum::MakeServerToken(problem);
    ASSERT_TRUE(token) << problem;
    EXPECT_EQ("", Joined(TooMuchIn(token.Get())));
    // the server opens its own threads and objects through the DACL they get
    const std::vector<ULONGLONG> dacl = Information(token.Get(), TokenDefaultDacl);
    const std::vector<ULONGLONG> user = Information(token.Get(), TokenUser);
    ASSERT_FALSE(dacl.empty() || user.empty());
    ACL* acl = reinterpret_cast<const TOKEN_DEFAULT_DACL*>(dacl.data())->DefaultDacl;
    ASSERT_TRUE(acl);
    bool userHasAll = false;
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        userHasAll = userHasAll || (EqualSid(&ace->SidStart, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) &&
                                    (ace->Mask & GENERIC_ALL) != 0);
    }
    EXPECT_TRUE(userHasAll);
}

// What holds on Windows: Wine starts every program with the same token and
// checks none of it, so there the test says what Wine reports and is skipped.
TEST(ServerRights, AServerRunsWithTheServersToken) {
    const auto server = StartServer(nullptr);
    ASSERT_TRUE(server);
    CScopedKernelHandle token;
    ASSERT_TRUE(OpenProcessToken(server->ProcessHandle(), TOKEN_QUERY, token.Receive())) << GetLastError();
    const std::vector<std::string> wrong = TooMuchIn(token.Get());
    if (!wrong.empty() && UnderWine())
        GTEST_SKIP() << "Wine does not give a process the token it was started with: " << Joined(wrong);
    EXPECT_EQ("", Joined(wrong));
}

}  // namespace
}  // namespace heliodrum_test
