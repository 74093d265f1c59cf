// Two plug-ins whose instances come without get_extension, as the format
// allows until init has run: one fills it in during init and has a stereo
// effect's audio ports and a note input, the other never does. Both write
// their destroy to the event file.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    STestClapPlugin& late = module.AddPlugin("com.heliodrum.test.extensions-at-init", "Extensions At Init");
    GiveStereoEffectPorts(late);
    late.offersNotePorts = true;
    late.noteInputs.Add({0, "Notes In", 3, 2});
    late.extensionsFrom = ETestClapExtensionsFrom::kInit;
    late.recordsDestroy = true;

    STestClapPlugin& never = module.AddPlugin("com.heliodrum.test.no-extensions", "No Extensions");
    GiveStereoEffectPorts(never);
    never.extensionsFrom = ETestClapExtensionsFrom::kNever;
    never.recordsDestroy = true;
}
