// Names itself with terminal control sequences: a title change, a screen
// clear, a colour, a carriage return that would overwrite the progress line
// and backspaces; its vendor is HTML and its product bytes that read as a C1
// control. What people read must show them, never act on them.
#include "tests/plugins/plugin_kit.h"

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "\x1b]0;owned\x07\x1b[2J\x1b[1;31mRed\r\x1b[KFake ok\b\b";
    plugin.vendor = "<b>Vendor</b><script>alert(1)</script>";
    plugin.product = "Prod\x85uct\x7f";
    plugin.uniqueID = 0x486F5478;  // 'HoTx'
}
