// A stereo effect whose init takes seven host extensions for granted, as some
// plug-ins in the field do: it asks for thread-check, log, params, latency,
// state, audio-ports and note-ports and uses each answer without a null check.
// A host offering all seven passes; one that answers null to any of them gets
// an access violation inside init.
#include <string>

#include "tests/plugins/clap/clap_kit.h"

namespace {

// What such a plug-in keeps for later use; volatile so that every function
// pointer really is read from the host's structures now.
struct SKeptHostCalls {
    void(CLAP_ABI* paramsRescan)(const clap_host*, uint32_t);
    void(CLAP_ABI* paramsClear)(const clap_host*, clap_id, uint32_t);
    void(CLAP_ABI* paramsRequestFlush)(const clap_host*);
    void(CLAP_ABI* latencyChanged)(const clap_host*);
    void(CLAP_ABI* stateMarkDirty)(const clap_host*);
    void(CLAP_ABI* audioPortsRescan)(const clap_host*, uint32_t);
    void(CLAP_ABI* notePortsRescan)(const clap_host*, uint32_t);
};
volatile SKeptHostCalls g_kept;

template <typename TExtension>
const TExtension* Ask(const clap_host* host, const char* id) {
    return static_cast<const TExtension*>(host->get_extension(host, id));
}

const char* YesNo(bool answer) { return answer ? "yes" : "no"; }

bool InitAssumingHost(const clap_host* host, const clap_plugin_descriptor* descriptor) {
    const auto* threadCheck = Ask<clap_host_thread_check>(host, CLAP_EXT_THREAD_CHECK);
    const auto* log = Ask<clap_host_log>(host, CLAP_EXT_LOG);
    const auto* params = Ask<clap_host_params>(host, CLAP_EXT_PARAMS);
    const auto* latency = Ask<clap_host_latency>(host, CLAP_EXT_LATENCY);
    const auto* state = Ask<clap_host_state>(host, CLAP_EXT_STATE);
    const auto* audioPorts = Ask<clap_host_audio_ports>(host, CLAP_EXT_AUDIO_PORTS);
    const auto* notePorts = Ask<clap_host_note_ports>(host, CLAP_EXT_NOTE_PORTS);

    g_kept.paramsRescan = params->rescan;
    g_kept.paramsClear = params->clear;
    g_kept.paramsRequestFlush = params->request_flush;
    g_kept.latencyChanged = latency->changed;
    g_kept.stateMarkDirty = state->mark_dirty;
    g_kept.audioPortsRescan = audioPorts->rescan;
    g_kept.notePortsRescan = notePorts->rescan;

    const bool mainThread = threadCheck->is_main_thread(host);
    const bool audioThread = threadCheck->is_audio_thread(host);
    const bool namesRescan = audioPorts->is_rescan_flag_supported(host, CLAP_AUDIO_PORTS_RESCAN_NAMES);
    const uint32_t dialects = notePorts->supported_dialects(host);
    const std::string message = std::string(descriptor->name) + ": main thread " + YesNo(mainThread) +
                                ", audio thread " + YesNo(audioThread) + ", names rescan " +
                                YesNo(namesRescan) + ", note dialects " + std::to_string(dialects);
    log->log(host, CLAP_LOG_INFO, message.c_str());
    return true;
}

}  // namespace

void DescribeTestClapModule(STestClapModule& module) {
    STestClapPlugin& plugin = module.AddPlugin("com.heliodrum.test.needs-host-extensions", "Needs Host Extensions");
    GiveStereoEffectPorts(plugin);
    plugin.onInit = &InitAssumingHost;
}
