#include "probe/vst2/vst2_check.h"

#include "toolkit/format.h"

// UNFINISHED: replaced by the format's driver.
ICheckedPlugin* OpenVst2Check(HMODULE, int32_t, CWideString& error) {
    error = Format(L"checks of this format are not built yet");
    return nullptr;
}
