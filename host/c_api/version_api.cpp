// The C interface's version group: the interface version, the scanner's
// version text, the library's free, and the check of a server's identity
// (heliodrum_scan.h).
#include <cstdlib>

#include "host/c_api/c_boundary.h"
#include "host/servers/server_identity.h"
#include "host/files_and_texts/utf8_text.h"

extern "C" {

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_version(char** scanner_version) {
    heliodrum::ClearOut(scanner_version);
    // the version number is the answer; its text is a courtesy
    heliodrum::Guarded(nullptr, [&] {
        return heliodrum::HandOut(std::string("Heliodrum Plugin Scan ") + HELIODRUM_VERSION_TEXT + " (" +
                                      HELIODRUM_ARCH_TEXT + ", build " + heliodrum::ThisBuildId() + ")",
                                  scanner_version);
    });
    return HELIODRUM_SCAN_INTERFACE_VERSION;
}

void HELIODRUM_SCAN_CALL heliodrum_scan_free(char* text) { std::free(text); }

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_check_server(const char* path, const char* architecture, char** reason) {
    heliodrum::ClearOut(reason);
    return heliodrum::Guarded(reason, [&] {
        if (!path || !architecture || !heliodrum::IsValidUtf8(path)) return HELIODRUM_SCAN_E_ARGUMENT;
        const std::string name = architecture;
        if (name != "x86" && name != "x64") return HELIODRUM_SCAN_E_ARGUMENT;
        std::string why;
        if (heliodrum::CheckServerIdentity(heliodrum::FromUtf8(path),
                                           name == "x86" ? heliodrum::EModuleKind::kX86 : heliodrum::EModuleKind::kX64,
                                           why))
            return HELIODRUM_SCAN_OK;
        return heliodrum::Fail(HELIODRUM_SCAN_E_REFUSED, why, reason);
    });
}

}  // extern "C"
