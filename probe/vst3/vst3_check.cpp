#include "probe/vst3/vst3_check.h"

#include "toolkit/format.h"

// UNFINISHED: replaced by the format's driver.
ICheckedPlugin* OpenVst3Check(HMODULE, const vst3::TUID&, CWideString& error) {
    error = Format(L"checks of this format are not built yet");
    return nullptr;
}
