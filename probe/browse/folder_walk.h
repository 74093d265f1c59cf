#pragma once
// A walk through a folder tree that a plug-in named or installed: every file
// below it, to a bounded depth, never through a link (which may lead back up
// the tree) and never into "." or "..".
#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "toolkit/format.h"
#include "toolkit/scoped_handle.h"
#include "toolkit/shared_text.h"

// Calls visitFile(path, group, found) for each file, where `group` is the
// folder it lies in below `folder` ("Pads\Soft", empty at the top), until it
// answers false. False when a visit stopped the walk.
template <typename TVisitFile>
bool WalkFolder(const CWideString& folder, const CWideString& group, int32_t depthLeft, TVisitFile& visitFile) {
    if (depthLeft < 0) return true;
    WIN32_FIND_DATAW found;
    CScopedFindHandle search(FindFirstFileW(Format(L"%s\\*", folder).Text(), &found));
    if (!search.IsValid()) return true;
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
        const CWideString path = Format(L"%s\\%s", folder, found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            const CWideString below =
                group.IsEmpty() ? CWideString::From(found.cFileName) : Format(L"%s\\%s", group, found.cFileName);
            if (!WalkFolder(path, below, depthLeft - 1, visitFile)) return false;
        } else if (!visitFile(path, group, found)) {
            return false;
        }
    } while (FindNextFileW(search.Get(), &found));
    return true;
}
