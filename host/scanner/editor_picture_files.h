#pragma once
// The editor pictures' files next to the list, kept in step with the list:
// a picture the list names but that is no longer on disk is owed again, and
// a picture no entry names any more is removed once the list is saved.
#include <string>
#include <vector>

#include "host/list/plugin_list.h"

namespace heliodrum {

// "plugin-editor-pictures" in the list's folder.
std::wstring EditorPictureFolder(const std::wstring& listPath);

// Forgets the pictures of checks whose files are gone (deleted by hand, or the
// folder cleared), so that a scan that pictures editors takes them again.
void ForgetMissingPictures(std::vector<SPluginEntry>& entries);

// Removes the pictures that `before` named and `after` no longer does: a
// module gone, or checked again without its editor. Only files in the list's
// own picture folder are removed, whatever a list names.
void RemoveUnlistedPictures(const std::vector<SPluginEntry>& before, const std::vector<SPluginEntry>& after,
                            const std::wstring& listPath);

}  // namespace heliodrum
