#include "server/clap_report.h"

#include "probe/clap/clap_probe.h"
#include "server/platform_name.h"
#include "server/browse_report.h"
#include "server/report_lines.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/text_conversion.h"

using namespace pipe_protocol;

namespace {

// The plug-in's id is a quoted text whose closing quote opens this label, so
// the quoted id is written whole and the label joins after that quote.
static_assert(kClapPluginName[0] == '"', "the name label begins with the id's closing quote");
const char* const kAfterPluginId = kClapPluginName + 1;

// An unsigned piece: CReportItem::Number writes signed 32-bit values.
void AppendUnsigned(CReportItem& item, const char* label, uint32_t value) {
    item.Piece(label).Piece(FormatUnsigned(value).Text());
}

const char* DirectionOf(bool isInput) { return isInput ? kDirectionInput : kDirectionOutput; }

void WritePlugin(const CClapDescriptor& plugin) {
    CReportItem item;
    item.Text("", plugin.id)
        .Piece(kAfterPluginId)
        .Text("", plugin.name)
        .Text(kClapPluginVendor, plugin.vendor)
        .Text(kClapPluginUrl, plugin.url)
        .Text(kClapPluginManualUrl, plugin.manualUrl)
        .Text(kClapPluginSupportUrl, plugin.supportUrl)
        .Text(kClapPluginVersion, plugin.version)
        .Text(kClapPluginDescription, plugin.description)
        .Piece(kClapPluginFeatures);
    for (int32_t i = 0; i < plugin.features.GetCount(); ++i) {
        if (i > 0) item.Piece(kClapFeatureSeparator);
        item.Text("", plugin.features[i] ? *plugin.features[i] : CWideString());
    }
    item.Piece(kClapFeaturesClose).Write();
}

void WriteAudioPort(const CClapAudioPort& port) {
    CReportItem item;
    item.Text(kClapPortDirection, WidenBytes(DirectionOf(port.isInput)));
    AppendUnsigned(item, kClapPortId, port.id);
    item.Text(kClapPortName, port.name);
    AppendUnsigned(item, kClapPortChannelCount, port.channelCount);
    AppendUnsigned(item, kClapPortFlags, port.flags);
    item.Text(kClapPortType, port.portType);
    AppendUnsigned(item, kClapPortInPlacePair, port.inPlacePair);
    item.Piece(kItemClose).Write();
}

void WriteNotePort(const CClapNotePort& port) {
    CReportItem item;
    item.Text(kClapPortDirection, WidenBytes(DirectionOf(port.isInput)));
    AppendUnsigned(item, kClapPortId, port.id);
    item.Text(kClapPortName, port.name);
    AppendUnsigned(item, kClapPortDialects, port.supportedDialects);
    AppendUnsigned(item, kClapPortPreferredDialect, port.preferredDialect);
    item.Piece(kItemClose).Write();
}

}  // namespace

void WriteClapReport(const CClapRecord& record) {
    WriteReportLine(kReportOpen);
    LogResult(L"%S\"%S\",\n", kLabelFormat, kFormatClap);
    WriteTextMember(kLabelError, record.error);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    // a module without an entry has no version to tell
    WriteTextMember(kLabelClapVersion, record.hasEntry ? FormatClapVersion(record.version) : CWideString());
    WriteReportLine(kClapPluginsOpen);
    for (int32_t i = 0; i < record.plugins.GetCount(); ++i)
        if (record.plugins[i]) WritePlugin(*record.plugins[i]);
    WriteReportLine(kMapClose);
    if (record.pluginRequest) {
        WriteReportLine(kClapAudioPortsOpen);
        for (int32_t i = 0; i < record.audioPorts.GetCount(); ++i)
            if (record.audioPorts[i]) WriteAudioPort(*record.audioPorts[i]);
        WriteReportLine(kListClose);
        WriteReportLine(kClapNotePortsOpen);
        for (int32_t i = 0; i < record.notePorts.GetCount(); ++i)
            if (record.notePorts[i]) WriteNotePort(*record.notePorts[i]);
        WriteReportLine(kListClose);
    }
    WriteBrowseBlock(record.browse);
    WriteReportLine(kReportClose);
}
