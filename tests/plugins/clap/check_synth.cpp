// Plug-ins that play well, for checks: one with all the trimmings (side-chain,
// notes, latency, tail, parameters, state, editor), the same with a note port
// that speaks only MIDI and an endless tail, and a plain stereo effect with no extension beside
// its audio ports, so no state at all.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    static const char* const kSynthFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};
    STestClapPlugin& synth = module.AddPlugin("com.heliodrum.test.check-synth", "Check Synth");
    synth.features = kSynthFeatures;
    GiveCheckTrimmings(synth);

    STestClapPlugin& midi = module.AddPlugin("com.heliodrum.test.check-midi-synth", "Check MIDI Synth");
    midi.features = kSynthFeatures;
    GiveCheckTrimmings(midi);
    midi.noteInputs.ports[0].supportedDialects = CLAP_NOTE_DIALECT_MIDI;
    midi.noteInputs.ports[0].preferredDialect = CLAP_NOTE_DIALECT_MIDI;
    midi.tail = UINT32_MAX;  // rings on for ever
    midi.guiResizesFromAThread = true;

    STestClapPlugin& plain = module.AddPlugin("com.heliodrum.test.check-stateless", "Check Stateless");
    GiveStereoEffectPorts(plain);
    plain.plays = true;
}
