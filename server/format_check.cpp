#include "server/format_check.h"

#include "probe/check/check_course.h"
#include "server/format_scan.h"

bool RunFormatCheck(ICheckedPlugin* plugin, HMODULE module, const CWideString& openError, const CWideString& picturePath,
                    CCheckRecord& record) {
    if (!plugin) {
        record.error = openError;
        return false;
    }
    RunCheck(*plugin, module, picturePath, record);
    // its destructor may still call plug-in code (a factory's release)
    InstallCrashDumpFilter();
    delete plugin;
    InstallCrashDumpFilter();
    return record.error.IsAbsent();
}
