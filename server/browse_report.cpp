#include "server/browse_report.h"

#include "server/json_escape.h"
#include "server/report_lines.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

using namespace pipe_protocol;

namespace {

void WritePreset(const CPresetItem& preset) {
    CReportItem item;
    item.Text(kPresetName, preset.name)
        .Text(kPresetKind, Format(L"%S", preset.kind))
        .Text(kPresetGroup, preset.group)
        .Text(kPresetLocation, preset.location)
        .Text(kPresetLoadKey, preset.loadKey)
        .Piece(kPresetPlugins);
    for (int32_t i = 0; i < preset.plugins.GetCount(); ++i)
        if (preset.plugins[i]) item.Text(i > 0 ? kPresetPluginSeparator : "", *preset.plugins[i]);
    item.Piece(kPresetClose).Write();
}

void WriteAraFactory(const CAraFactoryInfo& factory) {
    CReportItem()
        .Text(kAraPlugin, factory.plugin)
        .Text(kAraFactoryId, factory.factoryId)
        .Text(kAraName, factory.name)
        .Text(kAraVendor, factory.vendor)
        .Text(kAraVersion, factory.version)
        .Text(kAraUrl, factory.url)
        .Number(kAraGenerations, factory.lowestGeneration)
        .Number(kAraGenerationSeparator, factory.highestGeneration)
        .Piece(kAraClose)
        .Write();
}

}  // namespace

void WriteBrowseBlock(const CBrowseRecord& record) {
    WriteNumberMember(kLabelPresetCount, record.PresetCount());
    WriteReportLine(kPresetsOpen);
    for (int32_t i = 0; i < record.Presets().GetCount(); ++i)
        if (record.Presets()[i]) WritePreset(*record.Presets()[i]);
    WriteReportLine(kListClose);

    WriteReportLine(kAraFactoriesOpen);
    for (int32_t i = 0; i < record.AraFactories().GetCount(); ++i)
        if (record.AraFactories()[i]) WriteAraFactory(*record.AraFactories()[i]);
    WriteReportLine(kListClose);

    LogResult(L"%S\"%S\"%S\"%s\"%S\n", kLabelCompatibility, record.CompatibilitySource(), kCompatibilityJson,
              JsonEscape(record.CompatibilityText()), kCompatibilityClose);

    WriteReportLine(kBrowseProblemsOpen);
    for (int32_t i = 0; i < record.Problems().GetCount(); ++i)
        if (record.Problems()[i]) LogResult(L"%S\"%s\",\n", kItemIndent, JsonEscape(*record.Problems()[i]));
    if (record.ProblemsLeftOut() > 0)
        LogResult(L"%S\"%s\",\n", kItemIndent,
                  JsonEscape(Format(L"and %i more problems like these", record.ProblemsLeftOut())));
    WriteReportLine(kListClose);
}
