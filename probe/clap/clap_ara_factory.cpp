/*
 * Finds a CLAP module's ARA factory under either of two ids and reads each ARA factory it lists
 * into the browse record, paired with its plug-in id. Every function of the plug-in is called
 * through CallPluginCode. A factory that fails to read becomes a problem, and the ones after it
 * are still read.
 */
#include "probe/clap/clap_ara_factory.h"

#include <initializer_list>
#include <new>

#include "probe/browse/ara_factory.h"
#include "probe/clap/clap_factories.h"
#include "probe/plugin_call.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/text_conversion.h"

namespace {

// More ARA plug-ins than any module holds.
constexpr uint32_t kMostAraFactories = 256;

}  // namespace

void ReadClapAraFactories(const clap_plugin_entry* entry, CBrowseRecord& record) {
    const clap_ara_factory* factory = nullptr;
    // The first id for which the entry answers with a non-null factory is used. When neither gives
    // one, the module has no ARA factory and nothing is recorded.
    for (const char* id : {kClapAraFactoryId, kClapAraFactoryDraftId}) {
        factory = static_cast<const clap_ara_factory*>(CallPluginCode([&] { return entry->get_factory(id); }));
        if (factory) break;
    }
    if (!factory) return;
    if (!factory->get_factory_count || !factory->get_ara_factory || !factory->get_plugin_id) {
        record.AddProblem(CWideString::From(L"its ARA factory is incomplete"));
        return;
    }
    uint32_t count = CallPluginCode([&] { return factory->get_factory_count(factory); });
    // A module that counts 1000 gets a problem, and only the first 256 are read.
    if (count > kMostAraFactories) {
        record.AddProblem(Format(L"it counts %i ARA factories; the first %i were read", static_cast<long long>(count),
                                 static_cast<int>(kMostAraFactories)));
        count = kMostAraFactories;
    }
    LogInfo(L"Reading %i ARA factories...\n", static_cast<int>(count));
    for (uint32_t index = 0; index < count; ++index) {
        const void* araFactory = CallPluginCode([&] { return factory->get_ara_factory(factory, index); });
        const char* pluginId = CallPluginCode([&] { return factory->get_plugin_id(factory, index); });
        // If allocation fails, reading stops here with nothing more recorded.
        auto* info = new (std::nothrow) CAraFactoryInfo;
        if (!info) return;
        CWideString problem;
        if (!ReadAraFactory(araFactory, *info, problem)) {
            record.AddProblem(Format(L"ARA factory %i: %s", static_cast<int>(index), problem));
            delete info;
            continue;
        }
        // A null plug-in id becomes an empty string. The record is given info, which is not
        // deleted here.
        info->plugin = Utf8ToWide(pluginId ? pluginId : "");
        record.AddAraFactory(info);
    }
}
