// A plug-in whose name holds a right-to-left override (U+202E), which would
// show what follows it reversed, and whose description holds an escape
// sequence and HTML: people must see them as escapes, the list keeps them.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    STestClapPlugin& plugin = module.AddPlugin("com.heliodrum.test.hostile-texts", "Safe \xe2\x80\xaegnp.exe");
    plugin.description = "\x1b[2J<img src=x onerror=alert(1)>";
}
