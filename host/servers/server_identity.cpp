/*
 * Reads a server executable's PE machine and two string values of its version resource, then
 * judges them against the architecture asked for and this scanner's build id. JudgeServerIdentity
 * checks in a fixed order: readability, architecture, presence and match of the build id, then the
 * server value. It returns the first reason it finds, or an empty string. CheckServerIdentity runs
 * both against this build.
 */
#include "host/servers/server_identity.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "heliodrum_build_id.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

const wchar_t kBuildIdValueName[] = L"HeliodrumBuildId";
const wchar_t kServerValueName[] = L"HeliodrumServer";

namespace {

// The languages the resource's strings are given in, the one every build of
// ours writes (US English, Unicode) tried when it names none.
std::vector<std::wstring> StringTableNames(const void* block) {
    std::vector<std::wstring> names;
    struct STranslation {
        WORD language;
        WORD codePage;
    };
    void* value = nullptr;
    UINT bytes = 0;
    if (VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &bytes) && value) {
        const STranslation* translations = static_cast<const STranslation*>(value);
        // Each language and code-page pair becomes an eight-digit hex table name in the same form
        // as the default "040904b0".
        for (UINT i = 0; i < bytes / sizeof(STranslation); ++i) {
            wchar_t name[16];
            std::swprintf(name, 16, L"%04x%04x", translations[i].language, translations[i].codePage);
            names.push_back(name);
        }
    }
    // The default is appended after any named tables, so the file's own languages are tried first;
    // if it repeats one, that only costs a second lookup.
    names.push_back(L"040904b0");
    return names;
}

bool ReadStringValue(const void* block, const wchar_t* name, std::string& text) {
    for (const std::wstring& table : StringTableNames(block)) {
        const std::wstring query = L"\\StringFileInfo\\" + table + L"\\" + name;
        void* value = nullptr;
        UINT characters = 0;
        // The first table that holds the value wins. A string value is a terminated wide string,
        // which ToUtf8 reads up to its end.
        if (VerQueryValueW(block, query.c_str(), &value, &characters) && value) {
            text = ToUtf8(static_cast<const wchar_t*>(value));
            return true;
        }
    }
    return false;
}

void ReadVersionValues(const std::wstring& executable, SServerFileIdentity& identity) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), &ignored);
    // A file without a version resource keeps hasBuildId false and serves empty; the judgement
    // turns that into the "another build" reason.
    if (size == 0) return;  // no version resource at all
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(executable.c_str(), 0, size, block.data())) return;
    identity.hasBuildId = ReadStringValue(block.data(), kBuildIdValueName, identity.buildId);
    ReadStringValue(block.data(), kServerValueName, identity.serves);
}

}  // namespace

std::string ThisBuildId() { return HELIODRUM_BUILD_ID; }

SServerFileIdentity ReadServerFileIdentity(const std::wstring& executable) {
    SServerFileIdentity identity;
    identity.kind = ReadModuleKind(executable, identity.problem);
    // An unreadable file skips the version resource; its kind and problem alone carry the result.
    if (identity.kind == EModuleKind::kUnreadable) return identity;
    ReadVersionValues(executable, identity);
    return identity;
}

std::string JudgeServerIdentity(const std::string& shownPath, const SServerFileIdentity& identity, EModuleKind asked,
                                const std::string& expectedBuildId) {
    const std::string server = "the server " + shownPath;
    if (identity.kind == EModuleKind::kUnreadable) return server + " cannot be read: " + identity.problem;
    // the same words as a banner of the wrong architecture gets
    const std::string notForThem = "it is not a scan server for " + std::string(ArchitectureName(asked)) + " plug-ins: ";
    // The architecture is judged before the build id, so a file of the wrong architecture reports
    // that even when its build differs too. A kind that is neither x86 nor x64 is described by
    // identity.problem.
    if (identity.kind != asked) {
        if (identity.kind == EModuleKind::kX86 || identity.kind == EModuleKind::kX64)
            return notForThem + server + " is an " + ArchitectureName(identity.kind) + " program";
        return notForThem + server + " is " + identity.problem;
    }
    if (!identity.hasBuildId)
        return server + " is from another build: its file carries no build id (this scanner's is " + expectedBuildId + ")";
    if (identity.buildId != expectedBuildId)
        return server + " is from another build: its build id is " + identity.buildId + ", this scanner's is " +
               expectedBuildId;
    // a program of this build that is no server (the scanner itself)
    if (identity.serves.empty()) return notForThem + server + " is a program of this build, but no scan server";
    // The server value must equal the name that ArchitectureName gives for `asked`.
    if (identity.serves != ArchitectureName(asked))
        return notForThem + server + " says it scans " + identity.serves + " plug-ins";
    return std::string();
}

bool CheckServerIdentity(const std::wstring& executable, EModuleKind asked, std::string& reason) {
    reason = JudgeServerIdentity(ToUtf8(executable), ReadServerFileIdentity(executable), asked, ThisBuildId());
    return reason.empty();
}

}  // namespace heliodrum
