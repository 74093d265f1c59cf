// A note effect: a note input and a note output, and an audio-ports extension
// that answers no ports in either direction.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    static const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_NOTE_EFFECT, CLAP_PLUGIN_FEATURE_UTILITY, nullptr};
    STestClapPlugin& plugin = module.AddPlugin("com.heliodrum.test.midi-effect", "Test MIDI Effect");
    plugin.description = "Transposes notes";
    plugin.features = kFeatures;
    plugin.offersAudioPorts = true;
    plugin.offersNotePorts = true;
    plugin.noteInputs.Add({0, "Notes In", CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_MIDI});
    plugin.noteOutputs.Add({0, "Notes Out", CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_MIDI});
}
