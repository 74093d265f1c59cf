// A plug-in with programs, as a host's browser lists them. Built three ways:
// as `programs`, three programs named by index (one name in bytes above 0x7F);
// with TEST_PROGRAMS_UNNAMED as `programs_unnamed`, five programs it never
// names by index; with TEST_PROGRAMS_HOSTILE as `programs_hostile`, a claim of
// 2,147,483,647 programs whose every name fills the whole answer buffer
// without a terminating NUL; with TEST_PROGRAMS_THOUSAND as
// `programs_thousand`, 1,000 programs named "Program 1" to "Program 1000", for
// the benchmark.
#include <cstdio>
#include <cstring>

#include "tests/plugins/plugin_kit.h"

namespace {

#if defined(TEST_PROGRAMS_HOSTILE)
bool FillNames(int32_t opcode, void* ptr, VstIntPtr& answer) {
    if (opcode != effGetProgramNameIndexed || !ptr) return false;
    // the host's 512 bytes, every one of them a letter
    char* name = static_cast<char*>(ptr);
    for (int i = 0; i < 512; ++i) name[i] = static_cast<char>('A' + i % 26);
    answer = 1;
    return true;
}
#elif defined(TEST_PROGRAMS_THOUSAND)
bool NumberedNames(int32_t opcode, int32_t index, void* ptr, VstIntPtr& answer) {
    if (opcode != effGetProgramNameIndexed || !ptr || index < 0 || index >= 1000) return false;
    std::snprintf(static_cast<char*>(ptr), 64, "Program %d", static_cast<int>(index) + 1);
    answer = 1;
    return true;
}
#elif !defined(TEST_PROGRAMS_UNNAMED)
const char* const kNames[] = {"Init", "Bright Pad", "Caf\xE9 Noir"};
#endif

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
#if defined(TEST_PROGRAMS_HOSTILE)
    plugin.name = "Hostile Programs";
    plugin.uniqueID = 0x486F7350;  // 'HosP'
    plugin.numPrograms = 0x7FFFFFFF;
    plugin.onDispatch = &FillNames;
#elif defined(TEST_PROGRAMS_THOUSAND)
    plugin.name = "Thousand Programs";
    plugin.uniqueID = 0x54686F50;  // 'ThoP'
    plugin.numPrograms = 1000;
    plugin.onIndexedDispatch = &NumberedNames;
#elif defined(TEST_PROGRAMS_UNNAMED)
    plugin.name = "Unnamed Programs";
    plugin.uniqueID = 0x556E5072;  // 'UnPr'
    plugin.numPrograms = 5;
#else
    // replaced by vst3_browse_synth, whose compatibility list names this id and name
    plugin.name = "Programs";
    plugin.uniqueID = 0x5072676D;  // 'Prgm'
    plugin.numPrograms = 3;
    plugin.programNames = kNames;
    plugin.programNameCount = 3;
#endif
}
