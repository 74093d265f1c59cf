// The kit's classes that a host's browser reads beside the plug-ins: a
// compatibility class that writes its list into the host's stream, and an
// ARA main factory class that hands out its ARA factory record.
#include <cstring>
#include <new>

#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

// Keeps the JSON pointer it is given without owning it, so the text must outlive the object.
class CCompatibility final : public CVst3Counted<CCompatibility, IPluginCompatibility> {
public:
    explicit CCompatibility(const char* json) : m_json(json) {}

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        IPluginCompatibility* const self = this;
        return AnswerVst3Query(iid, obj, {{kFUnknownIid, self}, {kIPluginCompatibilityIid, self}});
    }
    tresult VST3_API getCompatibilityJSON(IBStream* stream) override {
        if (!stream) return kInvalidArgument;
        int32 written = 0;
        // The text goes out without its terminator in one write; a partial write is kResultFalse.
        const int32 length = static_cast<int32>(std::strlen(m_json));
        return stream->write(const_cast<char*>(m_json), length, &written) == kResultOk && written == length
                   ? kResultOk
                   : kResultFalse;
    }

private:
    const char* m_json;
};

// Hands out the stored ARA factory pointer exactly as given and never frees it.
class CAraMainFactory final : public CVst3Counted<CAraMainFactory, IAraMainFactory> {
public:
    explicit CAraMainFactory(const void* factory) : m_factory(factory) {}

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        IAraMainFactory* const self = this;
        return AnswerVst3Query(iid, obj, {{kFUnknownIid, self}, {kAraIMainFactoryIid, self}});
    }
    const void* VST3_API getFactory() override { return m_factory; }

private:
    const void* m_factory;
};

}  // namespace

// A class gets an object only when its category matches and it carries the matching data; anything
// else, or a failed nothrow new, gives null.
FUnknown* NewKitBrowseObject(const STestVst3Class& description) {
    if (description.compatibilityJson && std::strcmp(description.category, kPluginCompatibilityClass) == 0)
        return new (std::nothrow) CCompatibility(description.compatibilityJson);
    if (description.araFactory && std::strcmp(description.category, kAraMainFactoryClass) == 0)
        return new (std::nothrow) CAraMainFactory(description.araFactory);
    return nullptr;
}
