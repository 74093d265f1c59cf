// The kit's part for checks: what an instance that plays does from activation
// on (activate, start and stop processing, process), the extensions a check
// reads (latency, tail, params, state, gui), and the faults of the hostile
// plug-ins. Every call checks what the host hands it and the thread it comes
// on, and says what was wrong in the host's log before it fails.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "tests/plugins/clap/clap_kit_instance.h"
#include "tests/plugins/test_editor_window.h"

namespace {

// One full cycle of the note's phase, from 0 to 1, maps onto 2π radians in the sine that Process
// adds for the held note.
const double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Telling the host what it did wrong

template <typename TExtension>
const TExtension* HostExtension(const clap_host* host, const char* id) {
    // Answers null when the host, its get_extension or the extension itself is missing, so every
    // caller tests the result before it calls through it; the cast takes on faith that the id
    // names an extension of type TExtension.
    return host && host->get_extension ? static_cast<const TExtension*>(host->get_extension(host, id)) : nullptr;
}

// Logs "<plug-in name>: <what>" as the host misbehaving; answers false, for
// the failing call to return.
bool Complain(const STestClapInstance& instance, const std::string& what) {
    // A host without the log extension, or one whose log function is null, hears nothing, yet the
    // calling function still fails through the false answered below.
    const auto* log = HostExtension<clap_host_log>(instance.host, CLAP_EXT_LOG);
    // The descriptor's plug-in name goes first, so a host log that holds complaints from several
    // kinds of plug-in shows which one spoke.
    if (log && log->log)
        log->log(instance.host, CLAP_LOG_HOST_MISBEHAVING, (std::string(instance.plugin.desc->name) + ": " + what).c_str());
    // Always false, so bool calls can end with `return Complain(...)` and void calls can ignore
    // the answer and go on.
    return false;
}

// Main-thread gate for nearly every call: a host that offers no thread-check extension, or one
// without is_main_thread, is itself taken as misbehaving, so a plug-in that plays needs that
// extension from its host.
bool OnMainThread(const STestClapInstance& instance, const char* call) {
    const auto* check = HostExtension<clap_host_thread_check>(instance.host, CLAP_EXT_THREAD_CHECK);
    if (!check || !check->is_main_thread) return Complain(instance, std::string(call) + " without a thread check");
    if (check->is_main_thread(instance.host)) return true;
    return Complain(instance, std::string(call) + " off the main thread");
}

// The audio-thread twin of OnMainThread, used by start_processing, stop_processing and process.
bool OnAudioThread(const STestClapInstance& instance, const char* call) {
    const auto* check = HostExtension<clap_host_thread_check>(instance.host, CLAP_EXT_THREAD_CHECK);
    if (!check || !check->is_audio_thread) return Complain(instance, std::string(call) + " without a thread check");
    if (check->is_audio_thread(instance.host)) return true;
    return Complain(instance, std::string(call) + " off the audio thread");
}

// ---------------------------------------------------------------------------
// Activation and processing

bool CLAP_ABI Activate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    // TestClapInstanceOf leads from the clap_plugin the host holds back to the kit's instance,
    // with its description and its play state.
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    STestClapPlayState& play = instance.play;
    // The thread is checked first, so a call on a wrong thread fails without touching any play
    // state.
    if (!OnMainThread(instance, "activate")) return false;
    if (play.active) return Complain(instance, "activate while active");
    // Written as a negated range so that a NaN rate fails as well; 8000 to 768000 Hz are accepted,
    // both ends included.
    if (!(sampleRate >= 8000 && sampleRate <= 768000)) return Complain(instance, "activate at an odd sample rate");
    // Needs 1 <= min <= max <= 65536: 32 to 16 fails, as do 0 to 512 and 1 to 65537.
    if (minFrames < 1 || minFrames > maxFrames || maxFrames > 65536)
        return Complain(instance, "activate with odd block sizes " + std::to_string(minFrames) + " to " +
                                      std::to_string(maxFrames));
    play.active = true;
    play.sampleRate = sampleRate;
    // Kept because Process refuses any block longer than the largest one the host promised here.
    play.maxFrames = maxFrames;
    // -1 means no key is held, so a note left over from an earlier activation does not sound
    // again.
    play.heldKey = -1;
    play.callbackCame = false;
    // One on_main_thread callback is asked for on each activation where the host offers
    // request_callback; Deactivate then insists that it came before it.
    play.callbackAsked = instance.host->request_callback != nullptr;
    if (play.callbackAsked) instance.host->request_callback(instance.host);
    return true;
}

void CLAP_ABI Deactivate(const clap_plugin* plugin) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "deactivate")) return;
    // The complaint does not stop deactivation: the state is still cleared below, so the next
    // activate is not refused as one made while active.
    if (!instance.play.active || instance.play.processing) Complain(instance, "deactivate while not active or processing");
    if (instance.play.callbackAsked && !instance.play.callbackCame)
        Complain(instance, "deactivate before the on_main_thread it asked for when activated");
    // Cleared so that the next activation starts its own request and callback pair.
    instance.play.callbackAsked = false;
    instance.play.active = false;
}

bool CLAP_ABI StartProcessing(const clap_plugin* plugin) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    // Allowed only between activate and deactivate, and only once until stop_processing.
    if (!OnAudioThread(instance, "start_processing")) return false;
    if (!instance.play.active || instance.play.processing)
        return Complain(instance, "start_processing while not active or already processing");
    instance.play.processing = true;
    return true;
}

void CLAP_ABI StopProcessing(const clap_plugin* plugin) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnAudioThread(instance, "stop_processing")) return;
    if (!instance.play.processing) Complain(instance, "stop_processing while not processing");
    // Cleared even after a complaint, so the instance can be started again.
    instance.play.processing = false;
    // -1 turns off the steady-time continuity check in Process, so the first block after a new
    // start may begin at any steady time.
    instance.play.nextSteadyTime = -1;
}

void CLAP_ABI Reset(const clap_plugin* plugin) {
    // Not thread-checked: it only silences the held note, and the sine's phase is kept for the
    // next note.
    TestClapInstanceOf(plugin).play.heldKey = -1;
}

void CLAP_ABI OnMainThreadCallback(const clap_plugin* plugin) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    // Only a callback on the main thread counts; one that comes on another thread leaves
    // Deactivate to complain that it never came.
    if (OnMainThread(instance, "on_main_thread")) instance.play.callbackCame = true;
}

// The buffers of one direction, against the ports the plug-in declared.
bool BuffersMatch(const STestClapInstance& instance, const clap_audio_buffer* buffers, uint32_t count,
                  const STestClapPorts<STestClapAudioPort>& ports, const char* direction) {
    // The host must pass exactly one buffer for each declared port, in declaration order, since
    // buffers[p] is compared with ports.ports[p].
    if (count != ports.count)
        return Complain(instance, std::string("process with ") + std::to_string(count) + " " + direction +
                                      " buffers for " + std::to_string(ports.count) + " ports");
    for (uint32_t p = 0; p < count; ++p) {
        const clap_audio_buffer& buffer = buffers[p];
        // 64-bit samples only where the port said it takes them
        const bool samples64 = !buffer.data32 && buffer.data64 &&
                               (ports.ports[p].flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
        // A buffer counts as 64-bit only when it has no 32-bit data, has 64-bit data and its port
        // declared CLAP_AUDIO_PORT_SUPPORTS_64BITS; data64 alone on a port without that flag is
        // refused here, as is a channel count different from the port's.
        if (buffer.channel_count != ports.ports[p].channelCount || (!buffer.data32 && !samples64))
            return Complain(instance, std::string("process with a wrong ") + direction + " buffer " + std::to_string(p));
        // Every channel pointer of the chosen size must be non-null, because Process reads or
        // writes each of them at every frame.
        for (uint32_t c = 0; c < buffer.channel_count; ++c)
            if (samples64 ? !buffer.data64[c] : !buffer.data32[c])
                return Complain(instance, std::string("process with a null ") + direction + " channel");
    }
    return true;
}

bool TransportMatches(const STestClapInstance& instance, const clap_event_transport* transport) {
    // The checks expect a host that plays the song, so every block must bring a transport.
    if (!transport) return Complain(instance, "process without a transport");
    // All five flags must be set; further flags do not matter.
    constexpr uint32_t kExpected = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                   CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                                   CLAP_TRANSPORT_IS_PLAYING;
    // The header must describe exactly a clap_event_transport in the core event space.
    if (transport->header.type != CLAP_EVENT_TRANSPORT || transport->header.size != sizeof *transport ||
        transport->header.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return Complain(instance, "a transport with a wrong header");
    if ((transport->flags & kExpected) != kExpected) return Complain(instance, "a transport that is not playing");
    // Tempo strictly between 20 and 999 BPM, and a time signature of exactly 4/4.
    if (!(transport->tempo > 20 && transport->tempo < 999) || transport->tsig_num != 4 || transport->tsig_denom != 4)
        return Complain(instance, "a transport with an odd tempo or time signature");
    // Positions arrive in fixed point; dividing by the factors turns them into beats and seconds
    // as doubles.
    const double beats = static_cast<double>(transport->song_pos_beats) / CLAP_BEATTIME_FACTOR;
    const double seconds = static_cast<double>(transport->song_pos_seconds) / CLAP_SECTIME_FACTOR;
    const double barStart = static_cast<double>(transport->bar_start) / CLAP_BEATTIME_FACTOR;
    // Beats must follow from seconds at a constant tempo: at 120 BPM, 2 seconds must be 4 beats,
    // to within 1e-6 of a beat; a negative position fails.
    if (beats < 0 || std::fabs(beats - seconds * transport->tempo / 60.0) > 1e-6)
        return Complain(instance, "a transport whose beats and seconds disagree");
    // In 4/4 a bar is 4 beats: bar_start must not lie after the song position, must be less than 4
    // beats behind it and must equal 4 × bar_number; beats 9.5 needs bar_start 8 and bar_number 2.
    if (barStart > beats || beats - barStart >= 4 || std::fabs(barStart - 4.0 * transport->bar_number) > 1e-9)
        return Complain(instance, "a transport whose bar is not where the song is");
    return true;
}

// How many parameters it has now.
uint32_t ParamCountOf(const STestClapInstance& instance) {
    const STestClapPlugin& description = *instance.description;
    // Under kCountChangesWhenActive the count is one higher between activate and deactivate: 3
    // parameters before, 4 while active.
    return description.params +
           (description.fault == ETestClapFault::kCountChangesWhenActive && instance.play.active ? 1 : 0);
}

// The index of parameter `id`, or -1 for one it does not have.
int32_t ParamIndex(const STestClapInstance& instance, clap_id id) {
    // The unsigned subtraction wraps for ids below the first, so the id >= test below is what
    // rules them out; id 102 with 3 parameters gives index 2.
    const uint32_t index = id - kTestClapFirstParamId;
    return id >= kTestClapFirstParamId && index < ParamCountOf(instance) ? static_cast<int32_t>(index) : -1;
}

double ParamValueOf(const STestClapInstance& instance, int32_t index) {
    // Only the first kTestClapMaxParams values have storage; any index at or past it reads the
    // default 0.5.
    return index < static_cast<int32_t>(kTestClapMaxParams) ? instance.play.values[index] : 0.5;
}

// A parameter's value from the host's automation: for every note, one of its
// parameters, within its range.
bool TakeParamValue(STestClapInstance& instance, const clap_event_header& header) {
    // No field of the parameter event is read until the size check has shown that the whole event
    // is there.
    const auto& event = reinterpret_cast<const clap_event_param_value&>(header);
    if (header.size != sizeof event) return Complain(instance, "a parameter event of a wrong size");
    const uint32_t index = event.param_id - kTestClapFirstParamId;
    // Ids from kTestClapFirstParamId up to one past the declared count pass, whether or not the
    // instance is active: with 3 parameters, ids 100 to 103.
    if (event.param_id < kTestClapFirstParamId || index >= instance.description->params + 1)
        return Complain(instance, "a parameter event for an id it does not have");
    // Negated so that a NaN is refused along with values outside 0 to 1.
    if (!(event.value >= 0 && event.value <= 1)) return Complain(instance, "a parameter value out of its range");
    // The kit's parameters are global only: a note id, port, channel or key other than the -1
    // wildcard is refused.
    if (event.note_id != -1 || event.port_index != -1 || event.channel != -1 || event.key != -1)
        return Complain(instance, "a parameter event for one note");
    if (index < kTestClapMaxParams) instance.play.values[index] = event.value;
    return true;
}

// Takes the note of one event, as the port's dialects allow.
bool TakeNote(STestClapInstance& instance, const clap_event_header& header, const clap_output_events* out) {
    // Dialects come from the first note input only; Process calls this only once it has seen that
    // at least one note input exists.
    const STestClapNotePort& port = instance.description->noteInputs.ports[0];
    STestClapPlayState& play = instance.play;
    bool on = false;
    int key = -1;
    double velocity = 0;
    if (header.type == CLAP_EVENT_NOTE_ON || header.type == CLAP_EVENT_NOTE_OFF) {
        const auto& note = reinterpret_cast<const clap_event_note&>(header);
        // A CLAP note must have exactly the size of clap_event_note, and the port must support the
        // CLAP dialect.
        if (header.size != sizeof note || !(port.supportedDialects & CLAP_NOTE_DIALECT_CLAP))
            return Complain(instance, "a CLAP note it cannot take");
        // Port index 0 only, channels 0 to 15, keys 0 to 127 and a velocity from 0 to 1, with NaN
        // refused.
        if (note.port_index != 0 || note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127 ||
            !(note.velocity >= 0 && note.velocity <= 1))
            return Complain(instance, "a note with odd port, channel, key or velocity");
        on = header.type == CLAP_EVENT_NOTE_ON;
        key = note.key;
        velocity = note.velocity;
    } else if (header.type == CLAP_EVENT_MIDI) {
        const auto& midi = reinterpret_cast<const clap_event_midi&>(header);
        if (header.size != sizeof midi || !(port.supportedDialects & CLAP_NOTE_DIALECT_MIDI))
            return Complain(instance, "a MIDI event it cannot take");
        // The low nibble is the MIDI channel and is ignored; only note-on (0x9n) and note-off
        // (0x8n) status bytes are taken.
        const uint8_t status = midi.data[0] & 0xF0;
        if (midi.port_index != 0 || (status != 0x90 && status != 0x80) || midi.data[1] > 127 || midi.data[2] > 127)
            return Complain(instance, "a MIDI event that is no note");
        // A note-on with velocity 0 counts as a note-off, as in MIDI; velocity 127 becomes 1.0 and
        // 64 becomes about 0.504.
        on = status == 0x90 && midi.data[2] > 0;
        key = midi.data[1];
        velocity = midi.data[2] / 127.0;
    } else {
        // Any other type, such as a note expression or a transport inside the list, fails the
        // block.
        return Complain(instance, "an event of type " + std::to_string(header.type));
    }
    // One voice only: a new note replaces any held one, and the replaced key gets no note end.
    if (on) {
        play.heldKey = key;
        play.velocity = velocity;
        return true;
    }
    // A note-off must match the held key; with nothing held (heldKey -1) every off fails, since
    // keys run from 0 to 127.
    if (key != play.heldKey) return Complain(instance, "a note off for a key not held");
    play.heldKey = -1;
    // the host learns that the voice ended, as a synthesizer tells it
    clap_event_note end;
    // Zeroing leaves flags, port_index, channel and velocity at 0.
    std::memset(&end, 0, sizeof end);
    end.header.size = sizeof end;
    // The note end goes out at the same sample time as the note-off that ended the voice.
    end.header.time = header.time;
    end.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    end.header.type = CLAP_EVENT_NOTE_END;
    end.note_id = -1;
    end.key = static_cast<int16_t>(key);
    // An output list that refuses the event fails the whole block.
    if (!out->try_push(out, &end.header)) return Complain(instance, "an output list that refused a note end");
    return true;
}

// One sample of a buffer, whichever of its sample sizes it carries.
double SampleOf(const clap_audio_buffer& buffer, uint32_t channel, uint32_t frame) {
    // 32-bit data takes precedence when a buffer carries both, matching BuffersMatch and
    // SetSample.
    return buffer.data32 ? buffer.data32[channel][frame] : buffer.data64[channel][frame];
}

void SetSample(const clap_audio_buffer& buffer, uint32_t channel, uint32_t frame, double value) {
    if (buffer.data32)
        buffer.data32[channel][frame] = static_cast<float>(value);
    else
        buffer.data64[channel][frame] = value;
}

// Runs after the block has been played, so the chosen fault overwrites the first sample of the
// first output channel, or goes further.
void Fault(const STestClapInstance& instance, const clap_process& process) {
    // Nothing happens when there is no output or the first output has no channels.
    if (process.audio_outputs_count == 0 || process.audio_outputs[0].channel_count == 0) return;
    const clap_audio_buffer& output = process.audio_outputs[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ETestClapFault fault = instance.description->fault;
    // These two work on either sample size through SetSample; values[0] belongs to "Drive", and
    // since automation is held to 0 to 1, only a value of exactly 1 sets it off.
    if ((fault == ETestClapFault::kNanAtMaximum && instance.play.values[0] >= 1.0) ||
        (fault == ETestClapFault::kNanOffline && instance.play.offline)) {
        SetSample(output, 0, 0, nan);
        return;
    }
    // The remaining faults touch 32-bit output only; a 64-bit block keeps what was played.
    if (!output.data32) return;
    float* first = output.data32[0];
    switch (fault) {
        case ETestClapFault::kNonFiniteOutput: first[0] = std::numeric_limits<float>::quiet_NaN(); break;
        case ETestClapFault::kAbsurdPeak: first[0] = 2000.0f; break;
        case ETestClapFault::kWritesPastBuffers: {
            // on for a megabyte, as a plug-in with a wrong block length would
            volatile float* samples = first;
            // The volatile pointer keeps every store, so frames_count + 2^18 floats are written
            // from the channel's start: 1 MiB past the block.
            for (uint32_t i = 0; i < process.frames_count + (1u << 18); ++i) samples[i] = 0.5f;
            break;
        }
        default: break;
    }
}

clap_process_status CLAP_ABI Process(const clap_plugin* plugin, const clap_process* process) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    STestClapPlayState& play = instance.play;
    const STestClapPlugin& description = *instance.description;
    // Checks run in order: thread, state, block length, steady time, buffers, transport, event
    // lists; each failure logs and answers CLAP_PROCESS_ERROR before any output is written.
    if (!OnAudioThread(instance, "process")) return CLAP_PROCESS_ERROR;
    if (!play.processing || !process) {
        Complain(instance, "process while not processing");
        return CLAP_PROCESS_ERROR;
    }
    const uint32_t frames = process->frames_count;
    // A block must hold from 1 frame up to the maxFrames given at activation.
    if (frames < 1 || frames > play.maxFrames) {
        Complain(instance, "process with " + std::to_string(frames) + " frames");
        return CLAP_PROCESS_ERROR;
    }
    // steady_time must not be negative and, after the first block since start_processing, must
    // equal the last block's time plus its frames: a block at 0 with 256 frames must be followed
    // by one at 256.
    if (process->steady_time < 0 || (play.nextSteadyTime >= 0 && process->steady_time != play.nextSteadyTime)) {
        Complain(instance, "a steady time that did not go on from the last block");
        return CLAP_PROCESS_ERROR;
    }
    // Set before the remaining checks, so a block that fails later still moves the expected time
    // on.
    play.nextSteadyTime = process->steady_time + frames;
    if (!BuffersMatch(instance, process->audio_inputs, process->audio_inputs_count, description.audioInputs, "input") ||
        !BuffersMatch(instance, process->audio_outputs, process->audio_outputs_count, description.audioOutputs,
                      "output") ||
        !TransportMatches(instance, process->transport))
        return CLAP_PROCESS_ERROR;
    const clap_input_events* in = process->in_events;
    const clap_output_events* out = process->out_events;
    // Both lists and the functions the loop calls are required, even from an instance without
    // notes or parameters.
    if (!in || !in->size || !in->get || !out || !out->try_push) {
        Complain(instance, "process without event lists");
        return CLAP_PROCESS_ERROR;
    }

    // The channels of all input ports together, for averaging the mix.
    uint32_t inputChannels = 0;
    for (uint32_t p = 0; p < process->audio_inputs_count; ++p) inputChannels += process->audio_inputs[p].channel_count;
    const uint32_t events = in->size(in);
    uint32_t nextEvent = 0;
    uint32_t lastTime = 0;
    // Events are taken frame by frame: before frame i is computed, every event with time <= i is
    // applied, so a note or value at time t changes frames from t on.
    for (uint32_t i = 0; i < frames; ++i) {
        for (; nextEvent < events; ++nextEvent) {
            const clap_event_header* header = in->get(in, nextEvent);
            // Each event is checked before its time is compared, so one past the block's end or
            // earlier than the event before it fails at once; lastTime keeps times non-decreasing.
            if (!header || header->size < sizeof *header || header->space_id != CLAP_CORE_EVENT_SPACE_ID ||
                header->time >= frames || header->time < lastTime) {
                Complain(instance, "an event out of place or order");
                return CLAP_PROCESS_ERROR;
            }
            // The event belongs to a later frame; nextEvent stays on it for that frame's pass.
            if (header->time > i) break;
            lastTime = header->time;
            if (header->type == CLAP_EVENT_PARAM_VALUE) {
                if (!TakeParamValue(instance, *header)) return CLAP_PROCESS_ERROR;
                continue;
            }
            // Any event other than a parameter value needs a note port; TakeNote then checks its
            // type.
            if (description.noteInputs.count == 0) {
                Complain(instance, "an event for a plug-in without note ports");
                return CLAP_PROCESS_ERROR;
            }
            if (!TakeNote(instance, *header, out)) return CLAP_PROCESS_ERROR;
        }
        double mix = 0;
        for (uint32_t p = 0; p < process->audio_inputs_count; ++p)
            for (uint32_t c = 0; c < process->audio_inputs[p].channel_count; ++c) {
                const double sample = SampleOf(process->audio_inputs[p], c, i);
                // Every input sample must lie within -1 to 1, ends included; NaN fails as well.
                if (!(sample >= -1.0f && sample <= 1.0f)) {
                    Complain(instance, "an input sample out of range");
                    return CLAP_PROCESS_ERROR;
                }
                mix += sample;
            }
        // A quarter of the average: two channels at 0.8 and 0.4 give mix 1.2, average 0.6, value
        // 0.15; without inputs the value starts at 0.
        double value = inputChannels ? 0.25 * mix / inputChannels : 0;
        if (play.heldKey >= 0) {
            // The sine's amplitude is half the velocity, so a full-velocity note adds up to ±0.5.
            value += 0.5 * play.velocity * std::sin(2 * kPi * play.phase);
            // Equal temperament with key 69 at 440 Hz: key 81 is 880 Hz, and at 48 kHz the phase
            // moves on by 880/48000 each frame.
            play.phase += 440.0 * std::pow(2.0, (play.heldKey - 69) / 12.0) / play.sampleRate;
            // Keeping the phase within 0 to 1 holds its precision over long notes.
            play.phase -= std::floor(play.phase);
        }
        // Every channel of every output port gets the same value.
        for (uint32_t p = 0; p < process->audio_outputs_count; ++p)
            for (uint32_t c = 0; c < process->audio_outputs[p].channel_count; ++c)
                SetSample(process->audio_outputs[p], c, i, value);
    }
    if (nextEvent != events) {
        Complain(instance, "events past the block's end");
        return CLAP_PROCESS_ERROR;
    }
    // Faults come after the block has been played, so they override what it wrote.
    Fault(instance, *process);
    // With kRescansOnAudioThread the host gets request_restart and, when it offers params with
    // rescan, a values rescan, both from the audio thread during process.
    if (description.fault == ETestClapFault::kRescansOnAudioThread) {
        // one call CLAP allows on any thread, one it allows only on the main thread
        instance.host->request_restart(instance.host);
        const auto* params = HostExtension<clap_host_params>(instance.host, CLAP_EXT_PARAMS);
        if (params && params->rescan) params->rescan(instance.host, CLAP_PARAM_RESCAN_VALUES);
    }
    return CLAP_PROCESS_CONTINUE;
}

// ---------------------------------------------------------------------------
// latency, tail, params, gui

uint32_t CLAP_ABI LatencyGet(const clap_plugin* plugin) {
    // Answers 0 when the call comes off the main thread.
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "latency get")) return 0;
    // only while active, or being activated
    if (!instance.play.active) Complain(instance, "latency get while not active");
    // The complaint about being inactive does not change the answer: the declared latency is
    // returned either way.
    return instance.description->latency;
}

// No thread or state check: the declared tail is answered at any time.
uint32_t CLAP_ABI TailGet(const clap_plugin* plugin) { return TestClapInstanceOf(plugin).description->tail; }

uint32_t CLAP_ABI ParamsCount(const clap_plugin* plugin) {
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    // The count is answered even when the thread check fails; only the host's log shows it.
    OnMainThread(instance, "params count");
    return ParamCountOf(instance);
}

bool CLAP_ABI ParamsGetInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info) {
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "params get_info")) return false;
    // Ids are kTestClapFirstParamId plus the index: index 2 is id 102, named "Param 3".
    if (!info || index >= ParamCountOf(instance)) return false;
    std::memset(info, 0, sizeof *info);
    info->id = kTestClapFirstParamId + index;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    // "Drive" fits the name buffer as it stands; the others are bounded by snprintf.
    if (index == 0)
        std::strcpy(info->name, "Drive");
    else
        std::snprintf(info->name, sizeof info->name, "Param %u", index + 1);
    // Only "Drive" gets the reversed range, min 1 and max 0, and only under kSenselessRange; its
    // default stays 0.5.
    const bool senseless = index == 0 && instance.description->fault == ETestClapFault::kSenselessRange;
    info->min_value = senseless ? 1 : 0;
    info->max_value = senseless ? 0 : 1;
    info->default_value = 0.5;
    return true;
}

bool CLAP_ABI ParamsGetValue(const clap_plugin* plugin, clap_id id, double* value) {
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "params get_value")) return false;
    const int32_t index = ParamIndex(instance, id);
    // An unknown id, including one past a count that changed with activation, answers false.
    if (index < 0 || !value) return false;
    *value = ParamValueOf(instance, index);
    return true;
}

bool CLAP_ABI ParamsValueToText(const clap_plugin* plugin, clap_id id, double value, char* text, uint32_t capacity) {
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "params value_to_text")) return false;
    if (ParamIndex(instance, id) < 0 || !text || capacity == 0) return false;
    // A whole percentage: 0.256 becomes "26 %"; the value's range is not checked.
    std::snprintf(text, capacity, "%.0f %%", value * 100);
    return true;
}
// Text is never parsed back into a value.
bool CLAP_ABI ParamsTextToValue(const clap_plugin*, clap_id, const char*, double*) { return false; }
// Flush takes in no events; parameter values reach the plug-in only through process.
void CLAP_ABI ParamsFlush(const clap_plugin*, const clap_input_events*, const clap_output_events*) {}

// The editor: a child window of the host's, hidden until show. It is at
// 256 x 160 until first shown, then asks the host (request_resize) for
// 320 x 200, and takes that size when the host agrees, as a CLAP editor may
// without set_size.

constexpr uint32_t kGuiFirstWidth = 256;
// The editor's two sizes: the first until show, the full one once the host agrees to it.
constexpr uint32_t kGuiFirstHeight = 160;
constexpr uint32_t kGuiFullWidth = 320;
constexpr uint32_t kGuiFullHeight = 200;
constexpr wchar_t kGuiWindowClass[] = L"HeliodrumTestClapEditor";

// Opens a child of the host's window at the given size, painted in the kit's colours.
HWND OpenGuiWindow(HWND parent, uint32_t width, uint32_t height) {
    return OpenTestEditorWindow(parent, kGuiWindowClass, L"Test CLAP Editor", static_cast<int>(width),
                                static_cast<int>(height), false, &kTestClapEditorColours);
}

// Does nothing without a window; created is left alone, so the editor can be given a new parent.
void CloseGuiWindow(STestClapGuiState& gui) {
    if (!gui.window) return;
    CloseTestEditorWindow(static_cast<HWND>(gui.window), kGuiWindowClass);
    gui.window = nullptr;
    gui.shown = false;
}

// Only an embedded win32 window is supported; floating windows and every other api are refused.
bool IsEmbeddedWin32(const char* api, bool isFloating) {
    return api && std::strcmp(api, CLAP_WINDOW_API_WIN32) == 0 && !isFloating;
}

// The instance, when its editor is created and the call comes on the main
// thread; null (after telling the host) otherwise.
STestClapInstance* CreatedGui(const clap_plugin* plugin, const char* call) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, call)) return nullptr;
    if (!instance.gui.created) {
        Complain(instance, std::string(call) + " without gui create");
        return nullptr;
    }
    return &instance;
}

bool CLAP_ABI GuiIsApiSupported(const clap_plugin* plugin, const char* api, bool isFloating) {
    // The thread check only complains; the answer does not depend on it.
    OnMainThread(TestClapInstanceOf(plugin), "gui is_api_supported");
    return IsEmbeddedWin32(api, isFloating);
}

bool CLAP_ABI GuiGetPreferredApi(const clap_plugin*, const char** api, bool* isFloating) {
    // Both out-pointers are required.
    if (!api || !isFloating) return false;
    *api = CLAP_WINDOW_API_WIN32;
    *isFloating = false;
    return true;
}

bool CLAP_ABI GuiCreate(const clap_plugin* plugin, const char* api, bool isFloating) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "gui create")) return false;
    // Under kGuiCreateRefuses create answers false without a complaint, though is_api_supported
    // said yes.
    if (instance.description->fault == ETestClapFault::kGuiCreateRefuses) return false;
    if (instance.gui.created) return Complain(instance, "gui create while created");
    if (!IsEmbeddedWin32(api, isFloating)) return Complain(instance, "gui create for an api it does not support");
    // Fresh state: no window, not shown, then the first size of 256 x 160.
    instance.gui = STestClapGuiState();
    instance.gui.created = true;
    instance.gui.width = kGuiFirstWidth;
    instance.gui.height = kGuiFirstHeight;
    return true;
}

void CLAP_ABI GuiDestroy(const clap_plugin* plugin) {
    STestClapInstance* instance = CreatedGui(plugin, "gui destroy");
    if (!instance) return;
    // Destroy goes on after this complaint and closes the window all the same.
    if (instance->gui.shown) Complain(*instance, "gui destroy while shown, without hide");
    CloseGuiWindow(instance->gui);
    // Back to the default, so created is false and a new create is accepted.
    instance->gui = STestClapGuiState();
}

bool CLAP_ABI GuiSetScale(const clap_plugin* plugin, double scale) {
    STestClapInstance* instance = CreatedGui(plugin, "gui set_scale");
    if (!instance) return false;
    // The scale must lie in (0, 16], with NaN refused; it is not otherwise used.
    if (!(scale > 0 && scale <= 16)) return Complain(*instance, "gui set_scale with an odd scale");
    return true;
}

bool CLAP_ABI GuiGetSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
    STestClapInstance* instance = CreatedGui(plugin, "gui get_size");
    if (!instance) return false;
    if (!width || !height) return Complain(*instance, "gui get_size without a place for the size");
    *width = instance->gui.width;
    *height = instance->gui.height;
    return true;
}

// Its size is its own: only it asks for another.
bool CLAP_ABI GuiCanResize(const clap_plugin*) { return false; }
// Like can_resize, these refuse; the editor changes size only through its own request_resize in
// show.
bool CLAP_ABI GuiGetResizeHints(const clap_plugin*, clap_gui_resize_hints*) { return false; }
bool CLAP_ABI GuiAdjustSize(const clap_plugin*, uint32_t*, uint32_t*) { return false; }
bool CLAP_ABI GuiSetSize(const clap_plugin* plugin, uint32_t, uint32_t) {
    return Complain(TestClapInstanceOf(plugin), "gui set_size of an editor that cannot resize");
}

bool CLAP_ABI GuiSetParent(const clap_plugin* plugin, const clap_window* window) {
    STestClapInstance* instance = CreatedGui(plugin, "gui set_parent");
    if (!instance) return false;
    // Under kGuiCrashes the crash comes before any argument is checked.
    if (instance->description->fault == ETestClapFault::kGuiCrashes) TestClapWriteThroughNull();
    // A second set_parent without a destroy in between is refused.
    if (instance->gui.window) return Complain(*instance, "gui set_parent while it has a parent");
    // The parent must be a win32 window that exists now.
    if (!window || !window->api || std::strcmp(window->api, CLAP_WINDOW_API_WIN32) != 0 || !window->win32 ||
        !IsWindow(static_cast<HWND>(window->win32)))
        return Complain(*instance, "gui set_parent without a win32 window");
    instance->gui.window = OpenGuiWindow(static_cast<HWND>(window->win32), instance->gui.width, instance->gui.height);
    // When the window cannot be opened, gui.window stays null and set_parent may be tried again.
    return instance->gui.window != nullptr;
}

bool CLAP_ABI GuiSetTransient(const clap_plugin* plugin, const clap_window*) {
    // An embedded editor has no transient window, so any such call counts against the host.
    return Complain(TestClapInstanceOf(plugin), "gui set_transient of an embedded editor");
}

void CLAP_ABI GuiSuggestTitle(const clap_plugin* plugin, const char*) {
    Complain(TestClapInstanceOf(plugin), "gui suggest_title of an embedded editor");
}

// request_resize from a thread of the editor's own, waited for.
struct SResizeAsked {
    const clap_host* host;
    const clap_host_gui* hostGui;
    bool accepted;
};

DWORD WINAPI AskResizeFromThread(void* parameter) {
    auto* asked = static_cast<SResizeAsked*>(parameter);
    // request_resize is called from a thread of the editor's own, neither main nor audio.
    asked->accepted = asked->hostGui->request_resize(asked->host, kGuiFullWidth, kGuiFullHeight);
    return 0;
}

bool RequestFullSize(const STestClapInstance& instance, const clap_host_gui& hostGui) {
    if (!instance.description->guiResizesFromAThread)
        return hostGui.request_resize(instance.host, kGuiFullWidth, kGuiFullHeight);
    SResizeAsked asked{instance.host, &hostGui, false};
    HANDLE thread = CreateThread(nullptr, 0, &AskResizeFromThread, &asked, 0, nullptr);
    // A thread that cannot be created counts as a refused resize.
    if (!thread) return false;
    // Waiting keeps `asked` alive and makes the host's answer show's answer.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return asked.accepted;
}

bool CLAP_ABI GuiShow(const clap_plugin* plugin) {
    STestClapInstance* instance = CreatedGui(plugin, "gui show");
    if (!instance) return false;
    STestClapGuiState& gui = instance->gui;
    if (!gui.window) return Complain(*instance, "gui show before set_parent");
    // SW_SHOWNA shows the window without activating it, so focus stays with the host's window.
    ShowWindow(static_cast<HWND>(gui.window), SW_SHOWNA);
    gui.shown = true;
    // Full size is asked for only once: after a successful show, later shows just show the window.
    if (gui.width == kGuiFullWidth && gui.height == kGuiFullHeight) return true;
    const auto* hostGui = HostExtension<clap_host_gui>(instance->host, CLAP_EXT_GUI);
    if (!hostGui || !hostGui->request_resize) return Complain(*instance, "a host without a gui extension");
    // When refused, the window stays shown at the first size and show answers false, with shown
    // left true.
    if (!RequestFullSize(*instance, *hostGui)) return Complain(*instance, "a host that refused to resize the editor");
    gui.width = kGuiFullWidth;
    gui.height = kGuiFullHeight;
    // Places the window at the parent's top-left corner at the full size and repaints it.
    MoveWindow(static_cast<HWND>(gui.window), 0, 0, kGuiFullWidth, kGuiFullHeight, TRUE);
    return true;
}

bool CLAP_ABI GuiHide(const clap_plugin* plugin) {
    STestClapInstance* instance = CreatedGui(plugin, "gui hide");
    if (!instance) return false;
    // Hide needs a show before it.
    if (!instance->gui.shown) return Complain(*instance, "gui hide while not shown");
    ShowWindow(static_cast<HWND>(instance->gui.window), SW_HIDE);
    instance->gui.shown = false;
    return true;
}

const clap_plugin_latency kLatency = {&LatencyGet};
const clap_plugin_tail kTail = {&TailGet};
const clap_plugin_params kParams = {&ParamsCount,       &ParamsGetInfo,     &ParamsGetValue,
                                    &ParamsValueToText, &ParamsTextToValue, &ParamsFlush};
// The same table with a null count, given out under kParamsWithoutCount.
const clap_plugin_params kParamsWithoutCount = {nullptr,           &ParamsGetInfo,     &ParamsGetValue,
                                                &ParamsValueToText, &ParamsTextToValue, &ParamsFlush};
const clap_plugin_gui kGui = {&GuiIsApiSupported, &GuiGetPreferredApi, &GuiCreate,      &GuiDestroy,
                              &GuiSetScale,       &GuiGetSize,         &GuiCanResize,   &GuiGetResizeHints,
                              &GuiAdjustSize,     &GuiSetSize,         &GuiSetParent,   &GuiSetTransient,
                              &GuiSuggestTitle,   &GuiShow,            &GuiHide};

// ---------------------------------------------------------------------------
// State: "HDTS", version 1, the instance's seed, then 4096 bytes that follow
// from the seed. Written and read in pieces, as plug-ins do.

constexpr uint32_t kPatternBytes = 4096;
// 4 bytes of tag, 4 of version, 8 of seed and 4096 of pattern: 4112 bytes in all.
constexpr uint32_t kStateBytes = 4 + 4 + 8 + kPatternBytes;

uint8_t PatternByte(uint64_t seed, uint32_t index) {
    // The top byte of seed × (index + 1) + index, wrapping modulo 2^64; index 0 gives the seed's
    // own top byte, so the pattern changes with the seed.
    return static_cast<uint8_t>((seed * (index + 1) + index) >> 56);
}

// A stream may take fewer bytes than offered, so this loops until everything is written; zero, a
// negative count or more than was asked each count as failure, which keeps a stalled stream from
// looping forever.
bool WriteAll(const clap_ostream* stream, const void* bytes, uint64_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const int64_t written = stream->write(stream, at, size);
        if (written <= 0 || static_cast<uint64_t>(written) > size) return false;
        at += written;
        size -= static_cast<uint64_t>(written);
    }
    return true;
}

bool CLAP_ABI StateSave(const clap_plugin* plugin, const clap_ostream* stream) {
    const STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "state save")) return false;
    if (!stream || !stream->write) return Complain(instance, "state save without a stream");
    switch (instance.description->fault) {
        case ETestClapFault::kSaveFails: return false;
        // Under kEmptyState save writes nothing yet answers true.
        case ETestClapFault::kEmptyState: return true;  // nothing to keep
        case ETestClapFault::kSaveGigabytes: {
            // zeros, and not in the module's file
            static uint8_t megabyte[1 << 20];
            // 4096 writes of a zero-filled static megabyte offer 4 GiB; what each write answers is
            // ignored.
            for (int i = 0; i < 4096; ++i) stream->write(stream, megabyte, sizeof megabyte);
            return true;
        }
        default: break;
    }
    const uint32_t version = 1;
    const uint64_t seed = instance.play.seed;
    // Version and seed go out as raw memory, in the machine's byte order.
    if (!WriteAll(stream, "HDTS", 4) || !WriteAll(stream, &version, sizeof version) || !WriteAll(stream, &seed, sizeof seed))
        return Complain(instance, "a state stream that refused a write");
    uint8_t pattern[1024];
    // Four pieces of 1024 bytes, each byte computed from its index in the whole pattern, so the
    // piece size does not change the bytes.
    for (uint32_t piece = 0; piece < kPatternBytes; piece += sizeof pattern) {
        for (uint32_t i = 0; i < sizeof pattern; ++i) pattern[i] = PatternByte(seed, piece + i);
        if (!WriteAll(stream, pattern, sizeof pattern)) return Complain(instance, "a state stream that refused a write");
    }
    return true;
}

bool CLAP_ABI StateLoad(const clap_plugin* plugin, const clap_istream* stream) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "state load")) return false;
    if (!stream || !stream->read) return Complain(instance, "state load without a stream");
    // Under kLoadFaults the crash comes before anything is read.
    if (instance.description->fault == ETestClapFault::kLoadFaults) TestClapWriteThroughNull();
    // Under kEmptyState every load is refused, even a load of nothing.
    if (instance.description->fault == ETestClapFault::kEmptyState) return false;  // nothing is no state of its
    // to the stream's end, in pieces of 1000 bytes: a stream must give all of it
    static uint8_t bytes[kStateBytes + 1000];
    // The static buffer has 1000 bytes to spare, so a read of up to 1000 at any size up to
    // kStateBytes still fits, and a size past kStateBytes stops the loop straight after.
    uint32_t size = 0;
    for (;;) {
        // Reads until the stream answers 0; a read that gives fewer bytes is simply followed by
        // another.
        const int64_t read = stream->read(stream, bytes + size, 1000);
        if (read == 0) break;
        if (read < 0 || read > 1000) return Complain(instance, "a state stream that failed to read");
        size += static_cast<uint32_t>(read);
        // A state longer than 4112 bytes fails as soon as one read passes that length.
        if (size > kStateBytes) return Complain(instance, "a state longer than the one saved");
    }
    uint32_t version = 0;
    uint64_t seed = 0;
    // Read before the size check; the static buffer holds them either way, and a short state is
    // refused just below.
    std::memcpy(&version, bytes + 4, sizeof version);
    std::memcpy(&seed, bytes + 8, sizeof seed);
    // Exactly 4112 bytes, the tag at the front, version 1.
    if (size != kStateBytes || std::memcmp(bytes, "HDTS", 4) != 0 || version != 1)
        return Complain(instance, "a state that is not the one saved");
    // The pattern starts at byte 16, after tag, version and seed; one changed byte anywhere in it
    // fails the load.
    for (uint32_t i = 0; i < kPatternBytes; ++i)
        if (bytes[16 + i] != PatternByte(seed, i)) return Complain(instance, "a state whose bytes changed on the way");
    // The loaded seed is kept, so a later save writes the same state again.
    instance.play.seed = seed;
    return true;
}

const clap_plugin_state kState = {&StateSave, &StateLoad};

// ---------------------------------------------------------------------------
// The thread that outlives its instances

std::atomic<const clap_host*> g_straggledHost{nullptr};
// The host the straggler thread calls; the last instance started with kCallsHostAfterDestroy sets
// it.
std::atomic<bool> g_stopStraggler{false};
HANDLE g_straggler = nullptr;

// Calls request_callback about once a millisecond until told to stop, whether or not an instance
// of that host still lives.
DWORD WINAPI Straggle(void*) {
    while (!g_stopStraggler.load()) {
        const clap_host* host = g_straggledHost.load();
        if (host && host->request_callback) host->request_callback(host);
        Sleep(1);
    }
    return 0;
}

// Counts instances started in the module, so that each gets its own seed.
std::atomic<uint64_t> g_instancesMade{0};

}  // namespace

// Fills in the lifecycle functions of an instance that plays.
void GiveTestClapPlayFunctions(clap_plugin& plugin) {
    plugin.activate = &Activate;
    plugin.deactivate = &Deactivate;
    plugin.start_processing = &StartProcessing;
    plugin.stop_processing = &StopProcessing;
    plugin.reset = &Reset;
    plugin.process = &Process;
    plugin.on_main_thread = &OnMainThreadCallback;
}

bool CLAP_ABI RenderHasHardRealtimeRequirement(const clap_plugin*) { return false; }

// The render mode may change only while inactive; offline mode is what sets off kNanOffline.
bool CLAP_ABI RenderSet(const clap_plugin* plugin, clap_plugin_render_mode mode) {
    STestClapInstance& instance = TestClapInstanceOf(plugin);
    if (!OnMainThread(instance, "render set")) return false;
    if (instance.play.active) return Complain(instance, "render set while active");
    instance.play.offline = mode == CLAP_RENDER_OFFLINE;
    return true;
}

const clap_plugin_render kRender = {&RenderHasHardRealtimeRequirement, &RenderSet};

const void* TestClapCheckExtension(const STestClapInstance& instance, const char* id) {
    const STestClapPlugin& description = *instance.description;
    // render is offered only by plug-ins that play; each other extension follows its offers flag,
    // and an unknown id answers null.
    if (description.plays && std::strcmp(id, CLAP_EXT_RENDER) == 0) return &kRender;
    if (description.offersLatency && std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
    if (description.offersTail && std::strcmp(id, CLAP_EXT_TAIL) == 0) return &kTail;
    if (description.offersState && std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
    if (description.offersGui && std::strcmp(id, CLAP_EXT_GUI) == 0) return &kGui;
    if (description.offersParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return description.fault == ETestClapFault::kParamsWithoutCount ? &kParamsWithoutCount : &kParams;
    return nullptr;
}

void StartTestClapInstance(STestClapInstance& instance) {
    // The count is taken before being raised, so the first instance multiplies by 1, the second by
    // 2, and so on, which gives each instance its own seed.
    instance.play.seed = 0x9E3779B97F4A7C15ull * (g_instancesMade.fetch_add(1) + 1);
    // Every value starts at the parameters' default of 0.5.
    for (double& value : instance.play.values) value = 0.5;
    if (instance.description->fault != ETestClapFault::kCallsHostAfterDestroy) return;
    g_straggledHost.store(instance.host);
    // One straggler thread per module, started by the first instance with this fault; later ones
    // only change the host it calls.
    if (!g_straggler) {
        g_stopStraggler.store(false);
        g_straggler = CreateThread(nullptr, 0, &Straggle, nullptr, 0, nullptr);
    }
}

void EndTestClapInstance(STestClapInstance& instance) {
    // Only an instance whose editor is still created gets this complaint, and its window is closed
    // so it does not outlive the instance.
    if (!instance.gui.created) return;
    Complain(instance, "destroy while its gui is created");
    CloseGuiWindow(instance.gui);
}

void StopTestClapThreads() {
    // Stops the straggler if it runs and waits for it, so it makes no further calls; a later
    // instance with the fault may start it again.
    if (!g_straggler) return;
    g_stopStraggler.store(true);
    WaitForSingleObject(g_straggler, INFINITE);
    CloseHandle(g_straggler);
    g_straggler = nullptr;
}
