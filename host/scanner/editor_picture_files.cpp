/*
 * Keeps the picture files that checks name in step with the disk. Entries whose picture file is
 * gone lose its name. Once a list changes, pictures that only the old list named are deleted, but
 * only if they sit directly in the list's picture folder and end in ".png". Paths are compared
 * after FoldCase.
 */
#include "host/scanner/editor_picture_files.h"

#include <windows.h>

#include <map>

#include "host/files_and_texts/file_presence.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

namespace {

// The pictures entries name, by their paths folded to one case.
std::map<std::wstring, std::wstring> PicturesOf(const std::vector<SPluginEntry>& entries) {
    std::map<std::wstring, std::wstring> pictures;
    for (const SPluginEntry& entry : entries) {
        if (!entry.check || entry.check->picture.empty()) continue;
        const std::wstring path = FromUtf8(entry.check->picture);
        // A later entry naming the same picture overwrites the earlier one, and the unfolded path
        // is kept for the delete call.
        pictures[FoldCase(path)] = path;
    }
    return pictures;
}

}  // namespace

std::wstring EditorPictureFolder(const std::wstring& listPath) {
    return FolderOf(listPath) + L"\\plugin-editor-pictures";
}

void ForgetMissingPictures(std::vector<SPluginEntry>& entries) {
    for (SPluginEntry& entry : entries)
        if (entry.check && !entry.check->picture.empty() && !IsExistingFile(FromUtf8(entry.check->picture)))
            entry.check->picture.clear();
}

void RemoveUnlistedPictures(const std::vector<SPluginEntry>& before, const std::vector<SPluginEntry>& after,
                            const std::wstring& listPath) {
    const std::map<std::wstring, std::wstring> kept = PicturesOf(after);
    // a list is a file anyone can edit: only our own folder's pictures go,
    // and nothing in a folder beneath it
    const std::wstring ours = FoldCase(EditorPictureFolder(listPath)) + L"\\";
    for (const auto& [folded, path] : PicturesOf(before)) {
        // With ours "c:\lists\plugin-editor-pictures\", a folded "c:\other\a.png" fails the prefix
        // test and is left alone.
        if (kept.count(folded) || folded.compare(0, ours.size(), ours) != 0) continue;
        const std::wstring name = folded.substr(ours.size());
        // The rest must be a bare name of at least five characters ending in ".png", so
        // "sub\a.png" and ".png" are both skipped.
        if (name.find_first_of(L"\\/") != std::wstring::npos || name.size() < 5 ||
            name.compare(name.size() - 4, 4, L".png") != 0)
            continue;
        // A failed delete is not reported.
        DeleteFileW(path.c_str());
    }
}

}  // namespace heliodrum
