#include "host/servers/server_rights.h"

#include <vector>

namespace heliodrum {

namespace {

std::string SystemErrorText(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// A token's information of one class, in memory aligned for any of its structures.
bool TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, std::vector<ULONGLONG>& memory) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) return false;
    memory.assign((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
    return GetTokenInformation(token, kind, memory.data(), size, &size) != 0;
}

// The privileges a standard user's program relies on: passing through
// folders it cannot list, and a working set that grows (a sampler locking
// its samples in memory asks for it).
bool IsKeptPrivilege(const LUID& privilege) {
    for (const wchar_t* name : {SE_CHANGE_NOTIFY_NAME, SE_INC_WORKING_SET_NAME}) {
        LUID kept = {};
        if (LookupPrivilegeValueW(nullptr, name, &kept) && kept.LowPart == privilege.LowPart &&
            kept.HighPart == privilege.HighPart)
            return true;
    }
    return false;
}

// The user and the system own what the server makes and have access to it: a
// scanner run as administrator has the Administrators group as its tokens'
// owner and in their default DACL, and that group is deny-only for the server,
// which could then not open its own threads.
bool OwnedByTheUser(HANDLE token, std::string& problem) {
    std::vector<ULONGLONG> user;
    if (!TokenInformation(token, TokenUser, user)) {
        problem = SystemErrorText("GetTokenInformation(TokenUser)");
        return false;
    }
    PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    BYTE systemSid[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof systemSid;
    if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize)) {
        problem = SystemErrorText("CreateWellKnownSid");
        return false;
    }
    std::vector<ULONGLONG> owned;
    if (!TokenInformation(token, TokenOwner, owned)) {
        problem = SystemErrorText("GetTokenInformation(TokenOwner)");
        return false;
    }
    // an owner that stays the group still leaves the user the DACL's access
    // to what the server makes; Wine cannot change a token's owner
    TOKEN_OWNER owner = {userSid};
    if (!EqualSid(reinterpret_cast<TOKEN_OWNER*>(owned.data())->Owner, userSid))
        SetTokenInformation(token, TokenOwner, &owner, sizeof owner);
    const DWORD aclBytes = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + GetLengthSid(userSid) +
                           GetLengthSid(systemSid);
    std::vector<ULONGLONG> memory((aclBytes + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
    ACL* acl = reinterpret_cast<ACL*>(memory.data());
    if (!InitializeAcl(acl, aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, userSid) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, systemSid)) {
        problem = SystemErrorText("the default DACL");
        return false;
    }
    TOKEN_DEFAULT_DACL dacl = {acl};
    if (!SetTokenInformation(token, TokenDefaultDacl, &dacl, sizeof dacl)) {
        problem = SystemErrorText("SetTokenInformation(TokenDefaultDacl)");
        return false;
    }
    return true;
}

}  // namespace

CScopedKernelHandle MakeServersJob(std::string& problem) {
    CScopedKernelHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        problem = SystemErrorText("CreateJobObject");
        return job;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        // a job that does not end its servers with the scanner is no use
        problem = SystemErrorText("SetInformationJobObject(JobObjectExtendedLimitInformation)");
        job.Close();
        return job;
    }
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {kServerUiLimits};
    if (!SetInformationJobObject(job.Get(), JobObjectBasicUIRestrictions, &ui, sizeof ui))
        problem = SystemErrorText("SetInformationJobObject(JobObjectBasicUIRestrictions)");
    return job;
}

CScopedKernelHandle MakeServerToken(std::string& problem) {
    CScopedKernelHandle own;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                          own.Receive())) {
        problem = SystemErrorText("OpenProcessToken");
        return CScopedKernelHandle();
    }
    std::vector<ULONGLONG> memory;
    if (!TokenInformation(own.Get(), TokenPrivileges, memory)) {
        problem = SystemErrorText("GetTokenInformation(TokenPrivileges)");
        return CScopedKernelHandle();
    }
    const TOKEN_PRIVILEGES* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(memory.data());
    std::vector<LUID_AND_ATTRIBUTES> deleted;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i)
        if (!IsKeptPrivilege(privileges->Privileges[i].Luid)) deleted.push_back(privileges->Privileges[i]);
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) {
        problem = SystemErrorText("CreateWellKnownSid");
        return CScopedKernelHandle();
    }
    // a group the token does not have is passed over
    SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
    CScopedKernelHandle token;
    if (!CreateRestrictedToken(own.Get(), 0, 1, &denyOnly, static_cast<DWORD>(deleted.size()),
                               deleted.empty() ? nullptr : deleted.data(), 0, nullptr, token.Receive())) {
        problem = SystemErrorText("CreateRestrictedToken");
        return CScopedKernelHandle();
    }
    if (!OwnedByTheUser(token.Get(), problem)) return CScopedKernelHandle();
    return token;
}

}  // namespace heliodrum
