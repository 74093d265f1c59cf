// The scanner on VST3 and CLAP modules through real servers of this build's
// architecture: bundles, single files, the class and plug-in entries that
// follow a module, moduleinfo.json compared and trusted, and the modules that
// refuse, crash and hang.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <nlohmann/json.hpp>

#include "host/list/plugin_list.h"
#include "host/scanner/scan_command.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/host/scan_folder.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

bool Warns(const SPluginEntry& entry, const std::string& part) {
    for (const std::string& line : entry.warn)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(FormatScan, Vst3ModulesTheirClassesAndTheirFailures) {
    CScanFolder folder;
    for (const wchar_t* name : {L"vst3_multi_class.vst3", L"vst3_single_file.vst3", L"vst3_create_fails.vst3",
                                L"vst3_init_dll_fails.vst3", L"vst3_factory_null.vst3", L"vst3_initialize_faults.vst3",
                                L"vst3_factory_hangs.vst3", L"vst3_module_info_lies.vst3"})
        folder.Add(name);
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options());
    ASSERT_EQ(0, run.exitCode);
    auto entries = ByName(run.list);

    const SPluginEntry& module = entries["vst3_multi_class.vst3"];
    EXPECT_EQ(heliodrum::EModuleFormat::kVst3, module.format);
    EXPECT_EQ(EScanStatus::kOk, module.status) << module.reason;
    EXPECT_NE(std::string::npos, module.binary.find("\\Contents\\")) << "the bundle's binary is what was loaded";
    EXPECT_EQ(3u, module.formatReport["classes"].size()) << "the controller class is listed on the module";

    const SPluginEntry& synth = entries["vst3_multi_class.vst3>48444D4353796E746800000000000001"];
    EXPECT_EQ(EScanStatus::kOk, synth.status) << synth.reason;
    EXPECT_EQ("\xC3\x9Cn\xC3\xAF" "code Synth \xE2\x99\xAA", synth.formatReport["name"]) << "known only by its unicode record";
    EXPECT_EQ(nlohmann::json({"Instrument", "Synth"}), synth.formatReport["subCategories"]);
    EXPECT_EQ(0, synth.formatReport["numInputs"]);
    EXPECT_EQ(2, synth.formatReport["numOutputs"]);
    EXPECT_EQ(true, synth.formatReport["wantsMidi"]);
    EXPECT_EQ(false, synth.formatReport["sendsMidi"]);
    EXPECT_EQ("48444D43436F6E74726F6C0000000003", synth.formatReport["controller"]);
    const SPluginEntry& echo = entries["vst3_multi_class.vst3>48444D434563686F0000000000000002"];
    EXPECT_EQ("Heliodrum Multi Vendor", echo.formatReport["vendor"]) << "an empty vendor is the factory's";
    EXPECT_EQ(4, echo.formatReport["numInputs"]) << "main and sidechain";
    EXPECT_EQ(true, echo.formatReport["sendsMidi"]);
    EXPECT_EQ(0u, entries.count("vst3_multi_class.vst3>48444D43436F6E74726F6C0000000003")) << "no entry of its own";

    EXPECT_EQ(EScanStatus::kOk, entries["vst3_single_file.vst3>484453464761696E0000000000000006"].status);
    EXPECT_TRUE(entries["vst3_single_file.vst3"].binary.empty()) << "a single file is its own binary";
    EXPECT_EQ(EScanStatus::kFailed, entries["vst3_create_fails.vst3>48444346526566757365000000000009"].status);
    EXPECT_EQ(EScanStatus::kOk, entries["vst3_create_fails.vst3>4844434643726561746564000000000A"].status);
    EXPECT_EQ(EScanStatus::kFailed, entries["vst3_init_dll_fails.vst3"].status);
    EXPECT_NE(std::string::npos, entries["vst3_init_dll_fails.vst3"].reason.find("InitDll"));
    EXPECT_EQ(EScanStatus::kFailed, entries["vst3_factory_null.vst3"].status);
    const SPluginEntry& faults = entries["vst3_initialize_faults.vst3>4844494661756C740000000000000007"];
    EXPECT_EQ(EScanStatus::kCrashed, faults.status) << faults.reason;
    EXPECT_FALSE(faults.dump.empty());
    EXPECT_EQ(EScanStatus::kTimeout, entries["vst3_factory_hangs.vst3"].status);

    const SPluginEntry& lies = entries["vst3_module_info_lies.vst3"];
    EXPECT_EQ(EScanStatus::kOk, lies.status);
    EXPECT_TRUE(Warns(lies, "\"Liar's Reverb\"")) << "the file's name is named beside the module's";
    EXPECT_TRUE(Warns(lies, "\"Honest Reverb\""));
}

TEST(FormatScan, TrustedModuleInfoListsABundleWithoutLoadingIt) {
    CScanFolder folder;
    folder.Add(L"vst3_module_info.vst3");
    heliodrum::SScanOptions options = folder.Options();
    options.trustModuleInfo = true;
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    EXPECT_EQ(0u, run.facts.servers) << "no server was needed";
    auto entries = ByName(run.list);
    ASSERT_EQ(2u, run.list.size());
    const SPluginEntry& reverb = entries["vst3_module_info.vst3>48444D49526576620000000000000004"];
    EXPECT_EQ(EScanStatus::kOk, reverb.status);
    EXPECT_EQ("Info Reverb", reverb.formatReport["name"]);
    EXPECT_EQ(true, reverb.formatReport["fromModuleInfo"]);
    EXPECT_FALSE(reverb.formatReport.contains("buses")) << "no bus figures without loading";
}

TEST(FormatScan, ClapModulesTheirPluginsAndTheirFailures) {
    CScanFolder folder;
    for (const wchar_t* name : {L"effect_and_synth.clap", L"init_fails.clap", L"create_faults.clap",
                                L"too_old_version.clap", L"midi_effect.clap"})
        folder.Add(name);
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options());
    ASSERT_EQ(0, run.exitCode);
    auto entries = ByName(run.list);

    EXPECT_EQ(heliodrum::EModuleFormat::kClap, entries["effect_and_synth.clap"].format);
    const SPluginEntry& delay = entries["effect_and_synth.clap>com.heliodrum.test.stereo-delay"];
    EXPECT_EQ(EScanStatus::kOk, delay.status) << delay.reason;
    EXPECT_EQ("Test Stereo Delay", delay.formatReport["name"]);
    EXPECT_EQ(nlohmann::json({"audio-effect", "delay", "stereo"}), delay.formatReport["features"]);
    EXPECT_EQ(3, delay.formatReport["numInputs"]) << "main and sidechain";
    EXPECT_EQ(2, delay.formatReport["numOutputs"]);
    const SPluginEntry& synth = entries["effect_and_synth.clap>com.heliodrum.test.synth"];
    EXPECT_EQ(true, synth.formatReport["wantsMidi"]);
    EXPECT_EQ(false, synth.formatReport["sendsMidi"]);
    const SPluginEntry& midi = entries["midi_effect.clap>com.heliodrum.test.midi-effect"];
    EXPECT_EQ(true, midi.formatReport["sendsMidi"]);
    EXPECT_EQ(0, midi.formatReport["numInputs"]);

    EXPECT_EQ(EScanStatus::kFailed, entries["init_fails.clap"].status);
    EXPECT_EQ(EScanStatus::kFailed, entries["too_old_version.clap"].status);
    EXPECT_NE(std::string::npos, entries["too_old_version.clap"].reason.find("0.9.0"));
    EXPECT_EQ(EScanStatus::kCrashed, entries["create_faults.clap>com.heliodrum.test.create-faults"].status);
}

}  // namespace
}  // namespace heliodrum_test
