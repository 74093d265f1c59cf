#include "host/files_and_texts/path_parts.h"

namespace heliodrum {

namespace {

template <typename TText>
TText NameOf(const TText& path, const typename TText::value_type* separators) {
    const size_t slash = path.find_last_of(separators);
    return slash == TText::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::wstring FileNameOf(const std::wstring& path) { return NameOf(path, L"\\/"); }
std::string FileNameOf(const std::string& path) { return NameOf(path, "\\/"); }

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace heliodrum
