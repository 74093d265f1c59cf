// The module's one export: the entry as a data object, carrying the interface
// version the module claims. Built into every module on its own (not in the
// kit), so that a module can claim another version through
// TEST_CLAP_ENTRY_VERSION ("major,minor,revision").
#include "tests/plugins/clap/clap_kit.h"

namespace {

#ifdef TEST_CLAP_ENTRY_VERSION
constexpr clap_version kEntryVersion = {TEST_CLAP_ENTRY_VERSION};
#else
constexpr clap_version kEntryVersion = kClapVersion;
#endif

}  // namespace

extern "C" const clap_plugin_entry clap_entry = {kEntryVersion, &TestClapInit, &TestClapDeinit, &TestClapGetFactory};
