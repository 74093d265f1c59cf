// CLAP requests through a real server: the whole answer to a module request
// and to each of its plug-ins, the module's life (one init, deinit before it
// is freed), every refusal, a fault in plug-in code, and plug-ins that need
// the host's extensions or describe themselves sparsely. Every answer must
// also read back through the host's CLAP parser.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/answers/clap_answer.h"
#include "host/servers/dump_files.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/end_to_end/plugin_names.h"
#include "tests/end_to_end/server_session.h"
#include "tests/plugins/clap/clap_test_events.h"

namespace heliodrum_test {
namespace {

// Drops the last four characters of the kit's DLL path and appends ".clap", so
// "...\plugins\midi_effect.dll" becomes "...\plugins\midi_effect.clap". This relies on
// TestPluginPath ending in a four-character extension.
std::wstring ClapPath(const char* name) {
    const std::wstring dll = TestPluginPath(name);  // ...\plugins\<name>.dll
    return dll.substr(0, dll.size() - 4) + L".clap";
}

// The UTF-8 form is what requests are sent as and what the expected "Scanning plugin" and event
// lines quote.
std::string Clap(const char* name) { return heliodrum::ToUtf8(ClapPath(name)); }

// The line naming the module's address, which changes from run to run, as
// "<module line>"; the rest of the answer stays as it came.
const std::string kModuleLine = "<module line>";

// Takes the answer by value and returns the edited copy. A line is swapped for kModuleLine only
// when it is the prefix followed by exactly 2 * sizeof(void*) characters: 16 in a 64-bit build, 8
// in a 32-bit one.
std::vector<std::string> WithoutAddress(std::vector<std::string> answer) {
    const std::string prefix = "info:Looking for clap_entry in module ";
    for (std::string& line : answer) {
        // Both the prefix and the exact length must match; longer or shorter lines are left alone
        // and will fail the comparison.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() != prefix.size() + 2 * sizeof(void*)) continue;
        bool digits = true;
        // Only 0-9 and A-F count, so an address written in lowercase keeps its line. The cast to
        // unsigned char keeps the <cctype> calls defined for bytes above 127.
        for (size_t i = prefix.size(); i < line.size(); ++i)
            digits = digits && std::isxdigit(static_cast<unsigned char>(line[i])) &&
                     !std::islower(static_cast<unsigned char>(line[i]));
        if (digits) line = kModuleLine;
    }
    return answer;
}

// The answer, read back by the host; a test goes on only with a readable one.
heliodrum::SFormatAnswer Parsed(const std::vector<std::string>& answer) {
    // EXPECT rather than ASSERT records the failure but still hands back the parse, so later
    // checks on it will also report.
    heliodrum::SFormatAnswer parsed = heliodrum::ParseClapAnswer(answer);
    EXPECT_TRUE(parsed.readable) << parsed.problem;
    return parsed;
}

// Matches whole lines exactly; a line that merely contains the text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& each : lines)
        if (each == line) return true;
    return false;
}

// Points the test modules' event file at a scratch file while it lives;
// servers started meanwhile inherit the variable.
class CClapEvents {
public:
    // m_folder is declared before m_path, so the folder exists when its path is read here;
    // swapping the two fields would build the path from an unconstructed folder. The variable is
    // set in this process, so only servers started after this object see it.
    CClapEvents() : m_path(m_folder.Path() + L"\\events.txt") {
        SetEnvironmentVariableW(kTestClapEventsVariable, m_path.c_str());
    }
    // Passing nullptr removes the variable, so servers started later write no events. The folder
    // and its file go away after this body runs, because members are destroyed after the
    // destructor.
    ~CClapEvents() { SetEnvironmentVariableW(kTestClapEventsVariable, nullptr); }
    CClapEvents(const CClapEvents&) = delete;
    CClapEvents& operator=(const CClapEvents&) = delete;

    // Returns an empty list when the file was never created, as when no module ran or none wrote.
    // Only text ending in '\n' becomes a line, so a trailing partial line is dropped. Opening in
    // binary keeps any '\r'.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        FILE* file = _wfopen(m_path.c_str(), L"rb");
        if (!file) return lines;
        std::string text;
        char buffer[4096];
        // Reads in 4096-byte chunks until fread returns 0, at end of file or on a read error.
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
        fclose(file);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    CScratchFolder m_folder;
    std::wstring m_path;
};

const char* const kEffectAndSynth = "effect_and_synth";
const std::string kDelayId = "com.heliodrum.test.stereo-delay";
const std::string kSynthId = "com.heliodrum.test.synth";

// A plug-in's item in the report, its vendor and addresses the kit's own.
std::string Item(const std::string& id, const std::string& name, const std::string& version,
                 const std::string& description, const std::string& features) {
    // The slashes are escaped as "\/" because that is how the report writes them inside JSON
    // strings.
    const std::string url = "https:\\/\\/example.com\\/heliodrum\\/test-plugins";
    // Eight spaces of indent and a trailing comma, as each entry of the plugins map appears. An
    // empty features argument yields "features": [].
    return "        \"" + id + "\": {\"name\": \"" + name + "\", \"vendor\": \"Heliodrum Test Plug-ins\", \"url\": \"" +
           url + "\", \"manualUrl\": \"" + url + "\\/manual\", \"supportUrl\": \"" + url +
           "\\/support\", \"version\": \"" + version + "\", \"description\": \"" + description +
           "\", \"features\": [" + features + "]},";
}

// These two items must appear in this order in a module report: the delay before the synth.
const std::string kDelayItem = Item(kDelayId, "Test Stereo Delay", "1.4.2", "Stereo delay with a mono sidechain",
                                    "\"audio-effect\", \"delay\", \"stereo\"");
const std::string kSynthItem = Item(kSynthId, "Test Synth", "2.0.0-beta", "Polyphonic synthesizer",
                                    "\"instrument\", \"synthesizer\", \"stereo\"");

// The stereo effect ports every kit plug-in without ports of its own has.
const std::vector<std::string> kStereoEffectAudioPorts = {
    "        {\"direction\": \"input\", \"id\": 10, \"name\": \"Main In\", \"channelCount\": 2, \"flags\": 3, "
    "\"portType\": \"stereo\", \"inPlacePair\": 20},",
    "        {\"direction\": \"output\", \"id\": 20, \"name\": \"Main Out\", \"channelCount\": 2, \"flags\": 3, "
    "\"portType\": \"stereo\", \"inPlacePair\": 10},",
};

// The report lines of an answer, the ">:" tags included.
std::vector<std::string> Tagged(const std::vector<std::string>& lines) {
    // Adds ">:" to each line without changing the line itself.
    std::vector<std::string> tagged;
    for (const std::string& line : lines) tagged.push_back(">:" + line);
    return tagged;
}

// head is taken by value, so callers can chain Concat on temporaries without touching their
// inputs.
std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The factories a module request looks for beside the plug-in factory, as a
// test module's events name them.
std::vector<std::string> BrowseFactoryLookups(const std::string& module) {
    // The four ids appear in this fixed order; event comparisons depend on the server asking in
    // the same order.
    std::vector<std::string> lookups;
    for (const char* id : {"clap.preset-discovery-factory/2", "clap.preset-discovery-factory/draft-2",
                           "org.ara-audio.ara.factory/2", "org.ara-audio.ara.factory.draft/2"})
        lookups.push_back(module + ": get_factory " + id);
    return lookups;
}

// The report's lines up to the plug-ins' map, for the module's version.
std::vector<std::string> ReportHead(const std::string& error, const std::string& version) {
    // error and version are pasted in unescaped, so callers pass texts without quotes or
    // backslashes. BuildArch supplies the platform the server is expected to name.
    return {"{",
            "  \"format\":    \"clap\",",
            "  \"error\":     \"" + error + "\",",
            "  \"platform\":  \"" + BuildArch() + "\",",
            "  \"clapVersion\":\"" + version + "\",",
            "  \"plugins\": {"};
}

// The report of a plug-in request: the head, the plug-in's item (when listed),
// then both port lists.
std::vector<std::string> PluginReport(const std::string& error, const std::vector<std::string>& items,
                                      const std::vector<std::string>& audioPorts,
                                      const std::vector<std::string>& notePorts) {
    // The version is fixed at "1.2.0", so this helper fits only modules that report that version.
    // The order is: head, items, close of the plugins map, audio ports, note ports, browse block,
    // closing brace.
    std::vector<std::string> report = Concat(ReportHead(error, "1.2.0"), items);
    report.push_back("  },");
    report.push_back("  \"audioPorts\": [");
    report = Concat(report, audioPorts);
    report.push_back("  ],");
    report.push_back("  \"notePorts\": [");
    report = Concat(report, notePorts);
    report.push_back("  ],");
    report = Concat(report, EmptyBrowseBlock());
    report.push_back("}");
    return report;
}

TEST(ClapRequest, AModuleListsEveryPluginAndStaysLoaded) {
    CServerSession server;
    const std::string path = Clap(kEffectAndSynth);
    const std::vector<std::string> answer = server.Ask(path);
    // A module report carries both plug-in items but no port lists; those appear only in plug-in
    // requests.
    const std::vector<std::string> expected = Concat(
        {
            "info:Scanning plugin: '" + path + "'",
            "info:Loading library...",
            kModuleLine,
            "info:Found clap_entry, CLAP version 1.2.0",
            "info:Calling init...",
            "info:Getting the plug-in factory...",
            "info:The factory lists 2 plug-ins",
            "info:Keeping library loaded for now...",
            "info:Finished",
        },
        Tagged(Concat(Concat(Concat(ReportHead("", "1.2.0"), {kDelayItem, kSynthItem, "  },"}), EmptyBrowseBlock()),
                      {"}"})));
    EXPECT_EQ(expected, WithoutAddress(answer));

    // The parser keeps report order, so index 0 is the delay and index 1 the synth.
    const heliodrum::SFormatAnswer parsed = Parsed(answer);
    ASSERT_EQ(2u, parsed.subPlugins.size());
    EXPECT_EQ(kDelayId, parsed.subPlugins[0].id);
    EXPECT_EQ("Test Stereo Delay", parsed.subPlugins[0].name);
    EXPECT_EQ(kSynthId, parsed.subPlugins[1].id);
    EXPECT_EQ("Test Synth", parsed.subPlugins[1].name);
    EXPECT_EQ("1.2.0", parsed.report["clapVersion"]);

    // The module request kept the library, so it is freed only at Stop, and deinit is called then,
    // once.
    DWORD exitCode;
    EXPECT_EQ((std::vector<std::string>{"info:Freeing cached library...", "info:Calling deinit...", "info:Freed"}),
              server.Stop(exitCode));
    EXPECT_EQ(0u, exitCode);
}

// numInputs and numOutputs add up channel counts. For the delay that is Main In 2 plus Sidechain
// 1, giving 3 inputs, and Main Out 2. For the synth it is 0 inputs and Output 2. wantsMidi follows
// from having an input note port.
TEST(ClapRequest, EachPluginAfterItsModuleReusesItAndReportsItsPorts) {
    const struct {
        std::string id;
        std::string name;
        std::string item;
        std::vector<std::string> audioPorts;
        std::vector<std::string> notePorts;
        int inputs, outputs;
        bool wantsMidi;
    } cases[] = {
        {kDelayId, "Test Stereo Delay", kDelayItem,
         {kStereoEffectAudioPorts[0],
          "        {\"direction\": \"input\", \"id\": 11, \"name\": \"Sidechain\", \"channelCount\": 1, \"flags\": 0, "
          "\"portType\": \"mono\", \"inPlacePair\": 4294967295},",
          kStereoEffectAudioPorts[1]},
         {},
         3, 2, false},
        {kSynthId, "Test Synth", kSynthItem,
         {"        {\"direction\": \"output\", \"id\": 0, \"name\": \"Output\", \"channelCount\": 2, \"flags\": 1, "
          "\"portType\": \"stereo\", \"inPlacePair\": 4294967295},"},
         {"        {\"direction\": \"input\", \"id\": 0, \"name\": \"Notes\", \"supportedDialects\": 3, "
          "\"preferredDialect\": 1},"},
         0, 2, true},
    };
    // The module request comes first so that each plug-in request finds the library loaded. That
    // is why the expected lines show re-use and no "Calling init...".
    CServerSession server;
    const std::string path = Clap(kEffectAndSynth);
    server.Ask(path);
    for (const auto& c : cases) {
        // A plug-in request is the module path, then ">", then the plug-in id.
        const std::vector<std::string> answer = server.Ask(path + ">" + c.id);
        const std::vector<std::string> expected = Concat(
            {
                "info:Scanning plugin: '" + path + ">" + c.id + "'",
                "info:Re-using previous library instance...",
                kModuleLine,
                "info:Found clap_entry, CLAP version 1.2.0",
                "info:Getting the plug-in factory...",
                "info:Creating plug-in '" + c.id + "'...",
                "info:Calling the plug-in's init...",
                "info:Plug-in log (info): " + c.name + ": init on the main thread, module " + path,
                "info:Reading audio ports...",
                "info:Reading note ports...",
                "info:Destroying the plug-in...",
                "info:Keeping library loaded for now...",
                "info:Finished",
            },
            Tagged(PluginReport("", {c.item}, c.audioPorts, c.notePorts)));
        EXPECT_EQ(expected, WithoutAddress(answer)) << c.id;

        // A plug-in request lists no sub-plug-ins; its own id, name and channel counts sit at the
        // report's top level.
        const heliodrum::SFormatAnswer parsed = Parsed(answer);
        EXPECT_TRUE(parsed.subPlugins.empty());
        EXPECT_EQ(c.id, parsed.report["id"]);
        EXPECT_EQ(c.name, parsed.report["name"]);
        EXPECT_EQ(c.inputs, parsed.report["numInputs"]) << c.id;
        EXPECT_EQ(c.outputs, parsed.report["numOutputs"]) << c.id;
        EXPECT_EQ(c.wantsMidi, parsed.report["wantsMidi"]) << c.id;
        // Neither plug-in has an output note port, so sendsMidi is false for both.
        EXPECT_EQ(false, parsed.report["sendsMidi"]) << c.id;
    }
}

TEST(ClapRequest, InitRunsOnceAndDeinitOnceBeforeTheModuleIsFreed) {
    // events is declared before server so the variable is set before the server starts and is
    // inherited by it. It is also destroyed after the server.
    CClapEvents events;
    CServerSession server;
    const std::string path = Clap(kEffectAndSynth);
    const std::string other = Clap("sparse_descriptor");
    // Only the first request, which loads the module, calls init. The re-used module is not
    // initialized again by either plug-in request or by a second module request.
    EXPECT_TRUE(Has(server.Ask(path), "info:Calling init..."));
    for (const std::string& request : {path + ">" + kDelayId, path + ">" + kSynthId, path})
        EXPECT_FALSE(Has(server.Ask(request), "info:Calling init...")) << request;
    // one init; every request asks for the plug-in factory, and a module
    // request also for what a browser reads (preset discovery, ARA), each by
    // its id and its draft's
    const std::string factory = "effect_and_synth.clap: get_factory clap.plugin-factory";
    const std::vector<std::string> browse = BrowseFactoryLookups("effect_and_synth.clap");
    const std::vector<std::string> held = Concat(
        Concat(Concat({"effect_and_synth.clap: init " + path, factory}, browse), {factory, factory, factory}), browse);
    EXPECT_EQ(held, events.Lines());

    // another module takes the place: the held one hears deinit, then leaves
    const std::vector<std::string> answer = server.Ask(other);
    // Element 0 is the "Scanning plugin" line, so elements 1 to 4 hold the freeing of the old
    // module and the start of loading the new one.
    ASSERT_GE(answer.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"info:Freeing cached library...", "info:Calling deinit...", "info:Freed",
                                        "info:Loading library..."}),
              std::vector<std::string>(answer.begin() + 1, answer.begin() + 5));
    // Stopping frees sparse_descriptor, so its deinit and unload are in the file before it is
    // read.
    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
    // The old module sees deinit before unload. The new one gets init, a factory lookup and browse
    // lookups, then deinit and unload at Stop.
    const std::vector<std::string> freed =
        Concat(Concat({"effect_and_synth.clap: deinit", "effect_and_synth.clap: unload",
                       "sparse_descriptor.clap: init " + other, "sparse_descriptor.clap: get_factory clap.plugin-factory"},
                      BrowseFactoryLookups("sparse_descriptor.clap")),
               {"sparse_descriptor.clap: deinit", "sparse_descriptor.clap: unload"});
    const std::vector<std::string> expected = Concat(held, freed);
    EXPECT_EQ(expected, events.Lines());
}

// What LoadLibraryExW says about a path, as the server reports it.
std::string LoadError(const std::wstring& path) {
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    if (module) FreeLibrary(module);
    return "Failed to load library, err=" + std::to_string(static_cast<int>(error));
}

// For every refusal, the module is freed within the same request and never asked for its factory.
// No deinit appears in any case's events.
TEST(ClapRequest, ARefusedModuleIsFreedWithoutDeinit) {
    CScratchFolder folder;
    const std::wstring notClap = folder.Path() + L"\\plain_effect.clap";
    // A plain DLL renamed to .clap loads fine but lacks clap_entry, which produces the "not a CLAP
    // plug-in" refusal.
    ASSERT_TRUE(CopyFileW(TestPluginPath(kPlainPlugin).c_str(), notClap.c_str(), FALSE));
    const std::string missing = "C:\\no such folder\\missing.clap";
    const struct {
        std::string request;
        std::string error;
        std::string version;
        // too_old_version sees only unload, so init is never called on it. The renamed DLL and the
        // missing file write no events at all.
        std::vector<std::string> events;  // what the module saw
    } cases[] = {
        {Clap("init_fails"), "the module's init answered false", "1.2.0",
         {"init_fails.clap: init " + Clap("init_fails"), "init_fails.clap: unload"}},
        {Clap("init_fails") + ">com.heliodrum.test.init-fails", "the module's init answered false", "1.2.0",
         {"init_fails.clap: init " + Clap("init_fails"), "init_fails.clap: unload"}},
        {Clap("too_old_version"), "the module's CLAP version 0.9.0 is older than 1.0", "0.9.0",
         {"too_old_version.clap: unload"}},
        {heliodrum::ToUtf8(notClap), "the module does not export clap_entry, not a CLAP plug-in", "", {}},
        {missing, LoadError(std::wstring(missing.begin(), missing.end())), "", {}},
    };
    for (const auto& c : cases) {
        // A fresh event file and server for each case keep one case's events out of the next
        // case's list.
        CClapEvents events;
        CServerSession server;
        const std::vector<std::string> answer = server.Ask(c.request);
        const std::vector<std::string> progress = ProgressOf(answer);
        ASSERT_GE(progress.size(), 3u) << c.request;
        EXPECT_EQ("error:" + c.error, progress.back()) << c.request;
        // Only the missing path never loads, so it alone has no "Freeing library..." and no
        // "Finished".
        const bool loaded = c.request != missing;
        EXPECT_EQ(loaded, Has(progress, "info:Freeing library...")) << c.request;
        EXPECT_EQ(loaded, Has(progress, "info:Finished")) << c.request;
        EXPECT_FALSE(Has(progress, "info:Getting the plug-in factory...")) << c.request;

        const heliodrum::SFormatAnswer parsed = Parsed(answer);
        EXPECT_EQ(c.error, parsed.error) << c.request;
        EXPECT_EQ(c.version, parsed.report["clapVersion"]) << c.request;
        EXPECT_TRUE(parsed.subPlugins.empty()) << c.request;
        // a plug-in request's report keeps its shape, with no ports
        const bool pluginRequest = c.request.find('>') != std::string::npos;
        EXPECT_EQ(pluginRequest, parsed.report.contains("audioPorts")) << c.request;

        DWORD exitCode;
        // A refused module is not cached, so stopping has nothing to free and prints nothing.
        EXPECT_TRUE(server.Stop(exitCode).empty()) << "nothing held: " << c.request;
        EXPECT_EQ(c.events, events.Lines()) << c.request;
    }
}

// Unlike the refusals above, this module passed init and stays loaded despite the error. It is
// freed with deinit only at Stop.
TEST(ClapRequest, AModuleWithoutAPluginFactoryIsRefusedYetOwedItsDeinit) {
    CClapEvents events;
    CServerSession server;
    const std::string path = Clap("no_factory");
    const std::string error = "the module has no plug-in factory";
    for (const std::string& request : {path, path + ">com.heliodrum.test.no-factory"}) {
        const std::vector<std::string> answer = server.Ask(request);
        EXPECT_TRUE(Has(answer, "error:" + error)) << request;
        EXPECT_TRUE(Has(answer, "info:Keeping library loaded for now...")) << request;
        const heliodrum::SFormatAnswer parsed = Parsed(answer);
        EXPECT_EQ(error, parsed.error) << request;
        EXPECT_TRUE(parsed.subPlugins.empty()) << request;
    }
    DWORD exitCode;
    EXPECT_EQ((std::vector<std::string>{"info:Freeing cached library...", "info:Calling deinit...", "info:Freed"}),
              server.Stop(exitCode));
    const std::string factory = "no_factory.clap: get_factory clap.plugin-factory";
    // One init, then one factory lookup for each of the two requests. No browse lookups appear,
    // since the refusal comes before them.
    EXPECT_EQ((std::vector<std::string>{"no_factory.clap: init " + path, factory, factory, "no_factory.clap: deinit",
                                        "no_factory.clap: unload"}),
              events.Lines());
}

// The next request after a refusal still re-uses the module and keeps it loaded, as the checks on
// each case show.
TEST(ClapRequest, APluginTheFactoryDoesNotMakeIsRefusedAndTheNextOneStillWorks) {
    CServerSession server;
    const std::string path = Clap("create_returns_null");
    const heliodrum::SFormatAnswer module = Parsed(server.Ask(path));
    ASSERT_EQ(2u, module.subPlugins.size());
    const std::string notCreated = "com.heliodrum.test.not-created";
    const std::string created = "com.heliodrum.test.created";
    EXPECT_EQ(notCreated, module.subPlugins[0].id);
    EXPECT_EQ(created, module.subPlugins[1].id);

    const struct {
        std::string id;
        std::string error;
        bool listed;
    } cases[] = {
        {notCreated, "the factory did not create plug-in '" + notCreated + "'", true},
        {created, "", true},
        {"com.heliodrum.test.absent", "the factory does not list plug-in 'com.heliodrum.test.absent'", false},
        // only the first separator splits the request: the rest is the id
        {created + ">more", "the factory does not list plug-in '" + created + ">more'", false},
        {"", "the factory does not list plug-in ''", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> answer = server.Ask(path + ">" + c.id);
        // For the "created" case the error is empty, so this checks that no bare "error:" line
        // appears.
        EXPECT_EQ(c.error.empty(), !Has(answer, "error:" + c.error)) << c.id;
        EXPECT_TRUE(Has(answer, "info:Re-using previous library instance...")) << c.id;
        EXPECT_TRUE(Has(answer, "info:Keeping library loaded for now...")) << c.id;
        const heliodrum::SFormatAnswer parsed = Parsed(answer);
        EXPECT_EQ(c.error, parsed.error) << c.id;
        // The report names the id whenever the factory lists it, even when creation failed.
        // Unlisted ids, including "created>more" and "", leave it empty.
        EXPECT_EQ(c.listed ? c.id : "", parsed.report["id"]) << c.id;
        // Only the plug-in that was created has ports, two stereo ones; every refusal keeps an
        // empty list.
        EXPECT_EQ(c.error.empty() ? 2u : 0u, parsed.report["audioPorts"].size()) << c.id;
    }
}

TEST(ClapRequest, AFaultInCreatePluginEndsTheServerWithADump) {
    CScratchFolder folder;
    // The server is given the scratch folder, where the dump is expected to appear.
    CServerSession server(folder.Path());
    const std::string path = Clap("create_faults");
    // Listing the module does not create any plug-in, so the fault cannot fire yet.
    EXPECT_EQ("", Parsed(server.Ask(path)).error) << "listing creates nothing";

    const std::string id = "com.heliodrum.test.create-faults";
    // Send and Read are used instead of Ask to see how the answer ends; a fault leaves no prompt,
    // and the pipe closes instead.
    server.Send(path + ">" + id + "\n");
    std::vector<std::string> answer;
    EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer)) << "the answer pipe breaks, no prompt";
    ASSERT_FALSE(answer.empty());
    // The last line received is the one written just before the factory call that faults.
    EXPECT_EQ("info:Creating plug-in '" + id + "'...", answer.back());
    // The test expects 9 from WaitForEnd, and exactly one dump in the folder.
    EXPECT_EQ(9u, server.WaitForEnd());
    EXPECT_EQ(1u, heliodrum::ListDumpFiles(folder.Path()).size());
}

TEST(ClapRequest, APluginThatTakesHostExtensionsForGrantedGetsThemAll) {
    CServerSession server;
    const std::string path = Clap("needs_host_extensions");
    const std::string id = "com.heliodrum.test.needs-host-extensions";
    // The plug-in writes what it found through the host log, and that log line reaches the answer.
    const std::vector<std::string> answer = server.Ask(path + ">" + id);
    EXPECT_TRUE(Has(answer,
                    "info:Plug-in log (info): Needs Host Extensions: main thread yes, audio thread no, names rescan "
                    "yes, note dialects 15"));
    // Empty description and features give "description": "" and "features": []. The plug-in has no
    // ports of its own, so it shows the stereo effect ports.
    EXPECT_EQ(PluginReport("", {Item(id, "Needs Host Extensions", "1.0.0", "", "")}, kStereoEffectAudioPorts, {}),
              ReportOf(answer));
    EXPECT_EQ("", Parsed(answer).error);
    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
}

TEST(ClapRequest, ASparseDescriptorIsWrittenWithEmptyTextsAndWithoutPorts) {
    CServerSession server;
    const std::string path = Clap("sparse_descriptor");
    // null texts are written empty
    const std::string item =
        "        \"com.heliodrum.test.sparse\": {\"name\": \"Sparse Descriptor\", \"vendor\": \"Heliodrum Test "
        "Plug-ins\", \"url\": \"\", \"manualUrl\": \"\", \"supportUrl\": \"\", \"version\": \"1.0.0\", "
        "\"description\": \"\", \"features\": []},";
    const std::vector<std::string> module = server.Ask(path);
    EXPECT_EQ(Concat(Concat(Concat(ReportHead("", "1.2.0"), {item, "  },"}), EmptyBrowseBlock()), {"}"}),
              ReportOf(module));
    // This call only checks that the module report reads back.
    Parsed(module);

    const std::vector<std::string> plugin = server.Ask(path + ">com.heliodrum.test.sparse");
    EXPECT_EQ(PluginReport("", {item}, {}, {}), ReportOf(plugin));
    const heliodrum::SFormatAnswer parsed = Parsed(plugin);
    // No port lists give 0 inputs and 0 outputs, and the features read back as an empty JSON
    // array.
    EXPECT_EQ(0, parsed.report["numInputs"]);
    EXPECT_EQ(0, parsed.report["numOutputs"]);
    EXPECT_EQ(nlohmann::json::array(), parsed.report["features"]);
}

TEST(ClapRequest, AMidiEffectHasNotePortsOnlyAndLoadsItsOwnModule) {
    CClapEvents events;
    CServerSession server;
    const std::string path = Clap("midi_effect");
    const std::string id = "com.heliodrum.test.midi-effect";
    // No module request comes first, so this plug-in request loads the library and calls init
    // itself.
    const std::vector<std::string> answer = server.Ask(path + ">" + id);
    EXPECT_TRUE(Has(answer, "info:Loading library..."));
    EXPECT_TRUE(Has(answer, "info:Calling init..."));
    const std::string item =
        Item(id, "Test MIDI Effect", "1.0.0", "Transposes notes", "\"note-effect\", \"utility\"");
    const std::vector<std::string> notePorts = {
        "        {\"direction\": \"input\", \"id\": 0, \"name\": \"Notes In\", \"supportedDialects\": 3, "
        "\"preferredDialect\": 2},",
        "        {\"direction\": \"output\", \"id\": 0, \"name\": \"Notes Out\", \"supportedDialects\": 2, "
        "\"preferredDialect\": 2},",
    };
    EXPECT_EQ(PluginReport("", {item}, {}, notePorts), ReportOf(answer));
    const heliodrum::SFormatAnswer parsed = Parsed(answer);
    // The input note port gives wantsMidi and the output note port gives sendsMidi; with no audio
    // ports both channel counts are 0.
    EXPECT_EQ(true, parsed.report["wantsMidi"]);
    EXPECT_EQ(true, parsed.report["sendsMidi"]);
    EXPECT_EQ(0, parsed.report["numInputs"]);
    EXPECT_EQ(0, parsed.report["numOutputs"]);

    // the plug-in request loaded the module and keeps it for the next one
    EXPECT_TRUE(Has(server.Ask(path + ">" + id), "info:Re-using previous library instance..."));
    DWORD exitCode;
    server.Stop(exitCode);
    const std::string factory = "midi_effect.clap: get_factory clap.plugin-factory";
    // Two plug-in requests give two factory lookups. No browse lookups appear, since there was no
    // module request; init and deinit each happen once.
    EXPECT_EQ((std::vector<std::string>{"midi_effect.clap: init " + path, factory, factory, "midi_effect.clap: deinit",
                                        "midi_effect.clap: unload"}),
              events.Lines());
}


// get_extension may be null until init: a plug-in that fills it in there is
// listed with its ports; one that never does is refused after init, and both
// are destroyed.
TEST(ClapRequest, GetExtensionIsLookedAtOnlyAfterInit) {
    CClapEvents events;
    CServerSession server;
    const std::string path = Clap("extensions_after_init");
    const std::string late = "com.heliodrum.test.extensions-at-init";
    const std::string never = "com.heliodrum.test.no-extensions";

    const std::vector<std::string> listed = server.Ask(path + ">" + late);
    const std::vector<std::string> notePorts = {
        "        {\"direction\": \"input\", \"id\": 0, \"name\": \"Notes In\", \"supportedDialects\": 3, "
        "\"preferredDialect\": 2},",
    };
    EXPECT_EQ(PluginReport("", {Item(late, "Extensions At Init", "1.0.0", "", "")}, kStereoEffectAudioPorts, notePorts),
              ReportOf(listed));
    const heliodrum::SFormatAnswer parsed = Parsed(listed);
    EXPECT_EQ("", parsed.error);
    EXPECT_EQ(2, parsed.report["numInputs"]);
    EXPECT_EQ(2, parsed.report["numOutputs"]);
    EXPECT_EQ(true, parsed.report["wantsMidi"]);

    const std::vector<std::string> refused = server.Ask(path + ">" + never);
    const std::string error = "plug-in '" + never + "' has no get_extension after its init";
    const std::vector<std::string> progress = ProgressOf(refused);
    // If the init line were missing, init would equal end, the search for destroy would also give
    // end, and the check below would fail.
    const auto init = std::find(progress.begin(), progress.end(), "info:Calling the plug-in's init...");
    const auto destroy = std::find(init, progress.end(), "info:Destroying the plug-in...");
    EXPECT_NE(progress.end(), destroy) << "init, then destroy";
    // The refusal comes before any ports are read.
    EXPECT_FALSE(Has(progress, "info:Reading audio ports..."));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ("error:" + error, progress.back());
    EXPECT_EQ(error, Parsed(refused).error);

    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
    const std::string factory = "extensions_after_init.clap: get_factory clap.plugin-factory";
    // Each plug-in request is a factory lookup followed by destroying the plug-in, the refused one
    // included. The module is deinitialized and unloaded only at Stop.
    EXPECT_EQ((std::vector<std::string>{"extensions_after_init.clap: init " + path, factory,
                                        "extensions_after_init.clap: destroy " + late, factory,
                                        "extensions_after_init.clap: destroy " + never,
                                        "extensions_after_init.clap: deinit", "extensions_after_init.clap: unload"}),
              events.Lines());
}

}  // namespace
}  // namespace heliodrum_test
