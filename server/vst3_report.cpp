#include "server/vst3_report.h"

#include "server/platform_name.h"
#include "server/browse_report.h"
#include "server/report_lines.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

using namespace pipe_protocol;

namespace {

// The decimal digits of an unsigned 32-bit number (the flags), written into
// the end of `buffer`; returns where they begin. The server's formatter
// writes its integers as signed 32-bit ones.
const char* FormatUnsigned(uint32_t value, char (&buffer)[11]) {
    char* start = buffer + sizeof(buffer) - 1;
    *start = 0;
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return start;
}

void AppendUnsigned(CReportItem& item, const char* label, uint32_t value) {
    char buffer[11];
    item.Piece(label).Piece(FormatUnsigned(value, buffer));
}

void WriteUnsignedMember(const char* label, uint32_t value) {
    char buffer[11];
    LogResult(L"%S%S,\n", label, FormatUnsigned(value, buffer));
}

// A known enumeration value by its name, any other as its decimal number.
CWideString EnumText(int32_t value, int32_t first, const char* firstName, int32_t second, const char* secondName) {
    if (value == first) return Format(L"%S", firstName);
    if (value == second) return Format(L"%S", secondName);
    return Format(L"%i", static_cast<int>(value));
}

void WriteClass(const CVst3Class& found) {
    CReportItem item;
    item.Piece("\"")
        .Piece(found.id)
        .Text(kVst3ClassCategory, found.category)
        .Text(kVst3ClassName, found.name)
        .Number(kVst3ClassCardinality, found.cardinality);
    AppendUnsigned(item, kVst3ClassFlags, found.classFlags);
    item.Text(kVst3ClassSubCategories, found.subCategories)
        .Text(kVst3ClassVendor, found.vendor)
        .Text(kVst3ClassVersion, found.version)
        .Text(kVst3ClassSdkVersion, found.sdkVersion)
        .Piece(kItemClose)
        .Write();
}

void WriteBus(const CVst3Bus& bus) {
    CReportItem item;
    item.Text(kVst3BusMediaType, EnumText(bus.mediaType, vst3::kAudio, kMediaAudio, vst3::kEvent, kMediaEvent))
        .Text(kVst3BusDirection,
              EnumText(bus.direction, vst3::kInput, kDirectionInput, vst3::kOutput, kDirectionOutput))
        .Number(kVst3BusChannelCount, bus.channelCount)
        .Text(kVst3BusName, bus.name)
        .Text(kVst3BusType, EnumText(bus.busType, vst3::kMain, kBusMain, vst3::kAux, kBusAux));
    AppendUnsigned(item, kVst3BusFlags, bus.flags);
    item.Piece(kItemClose).Write();
}

}  // namespace

void WriteVst3Report(const CVst3Record& record) {
    WriteReportLine(kReportOpen);
    LogResult(L"%S\"%S\",\n", kLabelFormat, kFormatVst3);
    WriteTextMember(kLabelError, record.error);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    WriteTextMember(kLabelVendor, record.vendor);
    WriteTextMember(kLabelUrl, record.url);
    WriteTextMember(kLabelEmail, record.email);
    WriteUnsignedMember(kLabelFlags, record.factoryFlags);
    WriteReportLine(kVst3ClassesOpen);
    for (int32_t i = 0; i < record.classes.GetCount(); ++i)
        if (record.classes[i]) WriteClass(*record.classes[i]);
    WriteReportLine(kMapClose);
    if (record.classRequest) {
        WriteTextMember(kLabelController, record.controller);
        WriteReportLine(kVst3BusesOpen);
        for (int32_t i = 0; i < record.buses.GetCount(); ++i)
            if (record.buses[i]) WriteBus(*record.buses[i]);
        WriteReportLine(kListClose);
    }
    WriteBrowseBlock(record.browse);
    WriteReportLine(kReportClose);
}
