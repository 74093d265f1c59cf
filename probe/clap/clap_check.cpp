#include "probe/clap/clap_check.h"

#include "toolkit/format.h"

// UNFINISHED: replaced by the format's driver.
ICheckedPlugin* OpenClapCheck(const clap_plugin_entry*, const CWideString&, CWideString& error) {
    error = Format(L"checks of this format are not built yet");
    return nullptr;
}
