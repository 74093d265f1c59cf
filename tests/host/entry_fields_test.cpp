// The members the C interface's typed getters give of a list entry: name and
// vendor from whichever report the entry's format keeps, the sub-plug-in id
// only for a sub-plug-in's entry.
#include <gtest/gtest.h>

#include "host/c_api/entry_fields.h"

namespace heliodrum_test {
namespace {

using heliodrum::EEntryField;
using heliodrum::EModuleFormat;
using heliodrum::SPluginEntry;

SPluginEntry Vst2(bool hasReport) {
    SPluginEntry entry;
    entry.format = EModuleFormat::kVst2;
    entry.path = "C:\\p\\shell.dll";
    entry.architecture = "x64";
    entry.status = hasReport ? heliodrum::EScanStatus::kOk : heliodrum::EScanStatus::kCrashed;
    entry.reason = hasReport ? "" : "access violation";
    entry.hasReport = hasReport;
    entry.report.name = "Shell 0000002A";
    entry.report.vendor = "Heliodrum Test Plug-ins";
    entry.isSubPlugin = true;
    entry.subId = "0000002A";
    return entry;
}

SPluginEntry WithReport(EModuleFormat format, const nlohmann::json& report, bool isSubPlugin) {
    SPluginEntry entry;
    entry.format = format;
    entry.path = "C:\\p\\x";
    entry.status = heliodrum::EScanStatus::kOk;
    entry.formatReport = report;
    entry.isSubPlugin = isSubPlugin;
    entry.subId = "com.heliodrum.test.synth";
    return entry;
}

TEST(EntryFields, NameVendorAndSubIdComeFromTheReportTheFormatKeeps) {
    const struct {
        const char* what;
        SPluginEntry entry;
        const char* name;
        const char* vendor;
        const char* subId;
    } cases[] = {
        {"VST 2 sub-plug-in", Vst2(true), "Shell 0000002A", "Heliodrum Test Plug-ins", "0000002A"},
        {"VST 2 without a report", Vst2(false), "", "", "0000002A"},
        {"VST3 class", WithReport(EModuleFormat::kVst3, {{"name", "Stereo Delay"}, {"vendor", "Heliodrum Audio"}}, true),
         "Stereo Delay", "Heliodrum Audio", "com.heliodrum.test.synth"},
        {"VST3 module", WithReport(EModuleFormat::kVst3, {{"factory", {{"vendor", "F"}}}, {"classes", nlohmann::json::array()}}, false),
         "", "", ""},
        {"CLAP plug-in", WithReport(EModuleFormat::kClap, {{"name", "Test Synth"}, {"vendor", "V"}}, true), "Test Synth",
         "V", "com.heliodrum.test.synth"},
        {"CLAP without a report", WithReport(EModuleFormat::kClap, nullptr, true), "", "", "com.heliodrum.test.synth"},
        {"a name that is no text", WithReport(EModuleFormat::kClap, {{"name", nullptr}, {"vendor", 3}}, true), "", "",
         "com.heliodrum.test.synth"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, heliodrum::EntryField(c.entry, EEntryField::kName)) << c.what;
        EXPECT_EQ(c.vendor, heliodrum::EntryField(c.entry, EEntryField::kVendor)) << c.what;
        EXPECT_EQ(c.subId, heliodrum::EntryField(c.entry, EEntryField::kSubId)) << c.what;
    }
}

TEST(EntryFields, TheChecksStatusIsEmptyForAnEntryNeverChecked) {
    SPluginEntry entry = Vst2(true);
    EXPECT_EQ("", heliodrum::EntryField(entry, EEntryField::kCheckStatus));
    for (heliodrum::ECheckStatus status : heliodrum::kAllCheckStatuses) {
        entry.check = heliodrum::SPluginCheck();
        entry.check->status = status;
        EXPECT_EQ(heliodrum::CheckStatusName(status), heliodrum::EntryField(entry, EEntryField::kCheckStatus));
    }
}

}  // namespace
}  // namespace heliodrum_test
