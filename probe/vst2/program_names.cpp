#include "probe/vst2/program_names.h"

#include <new>

#include "probe/vst2/plugin_strings.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// More programs than any plug-in holds: the claim is told, and only the
// first names are read either way.
constexpr int32_t kMostCredibleProgramCount = 1 << 20;

}  // namespace

void ReadProgramNames(AEffect* effect, CBrowseRecord& record) {
    const int32_t count = effect->numPrograms;
    if (count <= 0) {
        if (count < 0) record.AddProblem(Format(L"it claims %i programs", count));
        return;
    }
    if (count > kMostCredibleProgramCount)
        record.AddProblem(Format(L"it claims %i programs, more than any plug-in holds; the names of the first %i were read",
                                 count, static_cast<int>(pipe_protocol::kMostPresetItems)));
    const int32_t named = count < pipe_protocol::kMostPresetItems ? count : pipe_protocol::kMostPresetItems;
    LogInfo(L"Reading the names of %i programs...\n", named);
    for (int32_t index = 0; index < named; ++index) {
        CWideString name;
        if (!QueryAnsweredPluginString(effect, effGetProgramNameIndexed, index, name)) {
            // asking by switching programs would change the plug-in at scan
            // time; a plug-in of one program it does not name (the
            // framework's default) has nothing a browser could offer
            if (index == 0 && count == 1) return;
            if (index == 0)
                record.AddProblem(Format(L"it does not name its programs by index (effGetProgramNameIndexed): "
                                         L"%i programs, names left out",
                                         count));
            else
                record.AddProblem(Format(L"it stopped naming its programs by index at program %i of %i", index, count));
            record.CountPresets(count - index);
            return;
        }
        auto* item = new (std::nothrow) CPresetItem;
        if (item) {
            item->kind = pipe_protocol::kPresetKindProgram;
            item->name = name;
        }
        record.AddPreset(item);
    }
    record.CountPresets(count - named);
}
