// Two plug-ins in one module: a stereo delay with a mono sidechain (audio
// ports only) and a synthesizer (a note input and a stereo output).
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    static const char* const kDelayFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DELAY,
                                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};
    STestClapPlugin& delay = module.AddPlugin("com.heliodrum.test.stereo-delay", "Test Stereo Delay");
    delay.version = "1.4.2";
    delay.description = "Stereo delay with a mono sidechain";
    delay.features = kDelayFeatures;
    GiveStereoEffectPorts(delay);
    delay.audioInputs.Add({11, "Sidechain", 0, 1, CLAP_PORT_MONO, CLAP_INVALID_ID});

    static const char* const kSynthFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};
    STestClapPlugin& synth = module.AddPlugin("com.heliodrum.test.synth", "Test Synth");
    synth.version = "2.0.0-beta";
    synth.description = "Polyphonic synthesizer";
    synth.features = kSynthFeatures;
    synth.offersAudioPorts = true;
    synth.audioOutputs.Add({0, "Output", CLAP_AUDIO_PORT_IS_MAIN, 2, CLAP_PORT_STEREO, CLAP_INVALID_ID});
    synth.offersNotePorts = true;
    synth.noteInputs.Add({0, "Notes", CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_CLAP});
}
