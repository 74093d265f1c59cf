/*
 * Finds a VST3 plug-in's .vstpreset files under "VST3 Presets\vendor\name" in the Documents,
 * roaming AppData and ProgramData folders. Each file's header is checked, and files naming the
 * same class become preset items in the browse record, while unreadable or malformed ones become
 * problems. One CPresetWalk serves all three roots, so its file count and limit are shared among
 * them. Folder drives WalkFolder, whose visitor hands each preset file to File, which classifies
 * the header with ReadVstPresetHeader.
 */
#include "probe/browse/vst_preset_files.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>

#include "probe/browse/folder_walk.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/scoped_handle.h"

namespace {

// A folder tree deeper or larger than this is not a preset folder; the walk
// stops there rather than read a whole disk someone linked in.
constexpr int32_t kDeepestFolder = 8;
// Only files ending in .vstpreset are counted. Once the limit is passed, the visitor stops the
// walk of the current root at its first preset file, and the same happens in every later root.
constexpr int32_t kMostFilesLookedAt = 20000;

constexpr wchar_t kPresetExtension[] = L".vstpreset";

bool IsHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares the first 32 characters without regard to case, so an id written in lower-case hex
// matches the same id in upper case.
bool SameClassId(const char* a, const char* b) {
    for (int i = 0; i < 32; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// A plug-in's vendor or name as one folder name: nothing that would climb out
// of the preset folder or name another place.
bool IsFolderName(const CWideString& text) {
    // An empty name, "." or ".." would name the preset folder itself or its parent rather than a
    // folder below it.
    if (text.IsEmpty() || std::wcscmp(text.Text(), L".") == 0 || std::wcscmp(text.Text(), L"..") == 0) return false;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text.Text()[i];
        // Separators, drive colons and wildcards are refused, so "Acme/Synth" cannot add a folder
        // level and "C:x" cannot name a drive.
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c)) return false;
    }
    return true;
}

bool EndsWithPresetExtension(const wchar_t* name) {
    const size_t length = std::wcslen(name);
    const size_t extension = std::wcslen(kPresetExtension);
    // The name must be longer than the extension, so a file named just ".vstpreset" is skipped;
    // the comparison ignores case, so ".VSTPRESET" matches.
    return length > extension && _wcsicmp(name + length - extension, kPresetExtension) == 0;
}

class CPresetWalk {
public:
    CPresetWalk(const char* classId, CBrowseRecord& record) : m_classId(classId), m_record(record) {}

    void Folder(const CWideString& folder) {
        auto visit = [this](const CWideString& path, const CWideString& group, const WIN32_FIND_DATAW& found) {
            if (!EndsWithPresetExtension(found.cFileName)) return true;
            if (++m_looked > kMostFilesLookedAt) return false;
            // the size the folder listing gave spares a call per file
            const int64_t size = (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            File(path, group, found.cFileName, size);
            return true;
        };
        // The walk's result is dropped: a stop ends only this root, and Folder is then called for
        // the next one.
        WalkFolder(folder, CWideString::From(L""), kDeepestFolder, visit);
    }

private:
    void File(const CWideString& path, const CWideString& group, const wchar_t* fileName, int64_t size) {
        // Sharing writes lets a file that another program holds open for writing still be read.
        CScopedFileHandle file(CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            m_record.AddProblem(Format(L"the preset file '%s' cannot be read (error %i)", path,
                                       static_cast<int>(GetLastError())));
            return;
        }
        unsigned char header[kVstPresetHeaderBytes] = {};
        DWORD read = 0;
        // A failed read counts as zero bytes, which the header check reports as truncated.
        if (!ReadFile(file.Get(), header, sizeof(header), &read, nullptr)) read = 0;
        // 32 hex digits plus the terminating zero.
        char classId[33];
        switch (ReadVstPresetHeader(header, static_cast<int32_t>(read), size, classId)) {
            case EVstPresetHeader::kTruncated:
                m_record.AddProblem(Format(L"the preset file '%s' is truncated (%i bytes)", path,
                                           static_cast<long long>(size)));
                return;
            case EVstPresetHeader::kNotAPreset:
                m_record.AddProblem(Format(L"the file '%s' is no VST3 preset: it does not begin with 'VST3'", path));
                return;
            case EVstPresetHeader::kNoClass:
                m_record.AddProblem(Format(L"the preset file '%s' names no class", path));
                return;
            case EVstPresetHeader::kPreset:
                break;
        }
        // the vendor's other plug-ins may keep theirs in the same folder
        if (!SameClassId(classId, m_classId)) return;
        // A failed allocation still reaches AddPreset as null, so the preset is counted though not
        // kept.
        auto* item = new (std::nothrow) CPresetItem;
        if (item) {
            item->kind = pipe_protocol::kPresetKindFile;
            // "Warm Pad.vstpreset" has 18 characters; minus the 10 of the extension this leaves
            // "Warm Pad".
            const size_t stem = std::wcslen(fileName) - std::wcslen(kPresetExtension);
            item->name.Assign(fileName, static_cast<int32_t>(stem));
            item->group = group;
            item->location = path;
        }
        m_record.AddPreset(item);
    }

    const char* m_classId;
    CBrowseRecord& m_record;
    int32_t m_looked = 0;
};

CWideString KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    CWideString folder;
    // The returned path is freed whether or not the call succeeded; CoTaskMemFree accepts null.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path) folder = CWideString::From(path);
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

EVstPresetHeader ReadVstPresetHeader(const unsigned char* bytes, int32_t size, int64_t fileSize,
                                     char (&classId)[33]) {
    // The mark is checked only once four bytes are present; a shorter read is reported as
    // truncated instead of as no preset.
    if (size >= 4 && std::memcmp(bytes, "VST3", 4) != 0) return EVstPresetHeader::kNotAPreset;
    if (size < kVstPresetHeaderBytes) return EVstPresetHeader::kTruncated;
    // Bytes 8 to 39 must be 32 hex characters, and the first character that is not a hex digit
    // makes the file name no class.
    for (int i = 0; i < 32; ++i) {
        if (!IsHexDigit(bytes[8 + i])) return EVstPresetHeader::kNoClass;
        classId[i] = static_cast<char>(bytes[8 + i]);
    }
    classId[32] = 0;
    // the chunk list the header points at, its "List" mark and count, must lie in the file
    int64_t listOffset = 0;
    // memcpy reads the 64-bit offset at byte 40 without assuming it is aligned.
    std::memcpy(&listOffset, bytes + 40, sizeof(listOffset));
    // With a file of 100 bytes the offset may be at most 92, so that the eight bytes of mark and
    // count fit; an offset of 93 is reported as truncated.
    if (listOffset < kVstPresetHeaderBytes || listOffset > fileSize - 8) return EVstPresetHeader::kTruncated;
    return EVstPresetHeader::kPreset;
}

void FindVstPresetFiles(const CWideString& vendor, const CWideString& name, const char* classId,
                        CBrowseRecord& record) {
    // Both must be single folder names before they are joined into a path below each root.
    if (!IsFolderName(vendor) || !IsFolderName(name)) return;
    CPresetWalk walk(classId, record);
    // The same walk serves every root, so the limit on files looked at is shared among them.
    for (const KNOWNFOLDERID* root : {&FOLDERID_Documents, &FOLDERID_RoamingAppData, &FOLDERID_ProgramData}) {
        const CWideString base = KnownFolder(*root);
        if (base.IsEmpty()) continue;
        walk.Folder(Format(L"%s\\VST3 Presets\\%s\\%s", base, vendor, name));
    }
}
