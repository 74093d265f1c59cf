#include "host/discovery/module_format.h"

#include "host/files_and_texts/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

const char* const kFormatNames[] = {"vst2", "vst3", "clap"};
const char kVst2Extension[] = ".dll";

bool HasExtension(const std::wstring& path, const char* extension) {
    const std::wstring wanted = FromUtf8(extension);
    return path.size() > wanted.size() && FoldCase(path.substr(path.size() - wanted.size())) == wanted;
}

}  // namespace

const char* FormatName(EModuleFormat format) { return kFormatNames[static_cast<int>(format)]; }

bool FormatFromName(const std::string& name, EModuleFormat& format) {
    for (size_t i = 0; i < sizeof kFormatNames / sizeof kFormatNames[0]; ++i) {
        if (name == kFormatNames[i]) {
            format = static_cast<EModuleFormat>(i);
            return true;
        }
    }
    return false;
}

EModuleFormat FormatOfModulePath(const std::wstring& path) {
    if (HasExtension(path, pipe_protocol::kVst3Extension)) return EModuleFormat::kVst3;
    if (HasExtension(path, pipe_protocol::kClapExtension)) return EModuleFormat::kClap;
    return EModuleFormat::kVst2;
}

EModuleFormat FormatOfRequest(const std::string& request) {
    return FormatOfModulePath(FromUtf8(request.substr(0, request.find(pipe_protocol::kSubIdSeparator))));
}

bool FormatOfModuleFile(const std::wstring& name, EModuleFormat& format) {
    format = FormatOfModulePath(name);
    return format != EModuleFormat::kVst2 || HasExtension(name, kVst2Extension);
}

}  // namespace heliodrum
