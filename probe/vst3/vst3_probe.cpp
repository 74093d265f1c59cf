#include "probe/vst3/vst3_probe.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "probe/plugin_call.h"
#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_host_context.h"
#include "probe/vst3/vst3_text.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

using namespace vst3;

namespace {

// Bounds on what a module's answers make the probe read. Modules with
// hundreds of classes exist; a count beyond these is a broken answer, and the
// bound keeps it from turning into an endless scan.
constexpr int32 kMaxClasses = 8192;
constexpr int32 kMaxBusesPerKind = 1024;

// Owns one reference on an object the module handed out; releasing it runs
// plug-in code.
template <typename TInterface>
class CModuleObject {
public:
    CModuleObject() = default;
    ~CModuleObject() { Reset(); }
    CModuleObject(const CModuleObject&) = delete;
    CModuleObject& operator=(const CModuleObject&) = delete;

    TInterface* Get() const { return m_object; }
    TInterface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Takes over the reference an out-parameter brought.
    void Take(void* object) {
        Reset();
        m_object = static_cast<TInterface*>(object);
    }
    void Reset() {
        if (!m_object) return;
        TInterface* object = m_object;
        m_object = nullptr;
        CallPluginCode([object] { object->release(); });
    }

private:
    TInterface* m_object = nullptr;
};

template <typename TProc>
TProc ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<TProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A tresult the way Windows writes an HRESULT.
CWideString ResultText(tresult result) { return Format(L"0x%.8X", static_cast<uint32_t>(result)); }

CWideString ClassIdText(const TUID& id) {
    char text[kClassIdTextLength + 1];
    FormatClassId(id, text);
    return Format(L"%S", text);
}

bool IsAllZero(const TUID& id) {
    for (size_t i = 0; i < sizeof(TUID); ++i)
        if (id[i] != 0) return false;
    return true;
}

// The factory with every interface generation it admits to; each holds a
// reference of its own.
struct SFactory {
    CModuleObject<IPluginFactory> plain;
    CModuleObject<IPluginFactory2> second;
    CModuleObject<IPluginFactory3> third;
};

// The factory as the interface `iid`, when it admits to it. A refusal that
// still stores an object hands over no reference, so that one is left alone.
template <typename TInterface>
void QueryFactory(const SFactory& factory, const STuid& iid, CModuleObject<TInterface>& out) {
    void* object = nullptr;
    const tresult result = CallPluginCode([&] { return factory.plain->queryInterface(iid.bytes, &object); });
    if (result == kResultOk && object) out.Take(object);
}

// GetPluginFactory's factory and its richer interfaces; false (the reason in
// record.error) when the module gives none.
bool OpenFactory(HMODULE module, SFactory& factory, CVst3Record& record) {
    const GetFactoryProc getFactory = ExportOf<GetFactoryProc>(module, "GetPluginFactory");
    if (!getFactory) {
        record.error = CWideString::From(L"GetPluginFactory not found, not a VST3 module");
        return false;
    }
    LogInfo(L"Calling GetPluginFactory...\n");
    IPluginFactory* plain = CallPluginCode(getFactory);
    if (!plain) {
        record.error = CWideString::From(L"GetPluginFactory returned NULL");
        return false;
    }
    factory.plain.Take(plain);
    QueryFactory(factory, kIPluginFactory3Iid, factory.third);
    QueryFactory(factory, kIPluginFactory2Iid, factory.second);
    LogInfo(L"Reading classes through %s\n",
            factory.third ? L"IPluginFactory3" : factory.second ? L"IPluginFactory2" : L"IPluginFactory");
    // a factory may look for the host while it makes components
    if (factory.third) CallPluginCode([&] { factory.third->setHostContext(Vst3HostContext()); });
    return true;
}

void ReadFactoryInfo(const SFactory& factory, CVst3Record& record) {
    PFactoryInfo info;
    std::memset(&info, 0, sizeof(info));
    const tresult result = CallPluginCode([&] { return factory.plain->getFactoryInfo(&info); });
    if (result != kResultOk) {
        LogWarning(L"getFactoryInfo failed (result %s)\n", ResultText(result));
        std::memset(&info, 0, sizeof(info));
    }
    record.vendor = ReadPluginText(info.vendor);
    record.url = ReadPluginText(info.url);
    record.email = ReadPluginText(info.email);
    record.factoryFlags = static_cast<uint32_t>(info.flags);
}

// The members every generation of class record has.
template <typename TInfo>
void TakeCommon(const TInfo& info, CVst3Class& out) {
    FormatClassId(info.cid, out.id);
    out.cardinality = info.cardinality;
    out.category = ReadPluginText(info.category);
    out.name = ReadPluginText(info.name);
}

// ... and those the second and unicode generations add.
template <typename TInfo>
void TakeExtended(const TInfo& info, CVst3Class& out) {
    TakeCommon(info, out);
    out.classFlags = info.classFlags;
    out.subCategories = ReadPluginText(info.subCategories);
    out.vendor = ReadPluginText(info.vendor);
    out.version = ReadPluginText(info.version);
    out.sdkVersion = ReadPluginText(info.sdkVersion);
}

// The class at `index` from the richest record the factory gives for it: a
// class may be registered in the unicode records alone, and a factory whose
// unicode record fails for one index may still describe it in an older one.
// False (with a warning) when no record describes it.
bool ReadClassAt(const SFactory& factory, int32 index, CVst3Class& out) {
    tresult result = kNotImplemented;
    if (factory.third) {
        PClassInfoW info;
        std::memset(&info, 0, sizeof(info));
        result = CallPluginCode([&] { return factory.third->getClassInfoUnicode(index, &info); });
        if (result == kResultOk) {
            TakeExtended(info, out);
            return true;
        }
    }
    if (factory.second) {
        PClassInfo2 info;
        std::memset(&info, 0, sizeof(info));
        result = CallPluginCode([&] { return factory.second->getClassInfo2(index, &info); });
        if (result == kResultOk) {
            TakeExtended(info, out);
            return true;
        }
    }
    PClassInfo info;
    std::memset(&info, 0, sizeof(info));
    result = CallPluginCode([&] { return factory.plain->getClassInfo(index, &info); });
    if (result == kResultOk) {
        TakeCommon(info, out);
        return true;
    }
    LogWarning(L"The factory describes no class at index %i (result %s)\n", static_cast<int>(index),
               ResultText(result));
    return false;
}

// The number of class indices to ask for, bounded.
int32 ClassCount(const SFactory& factory) {
    const int32 count = CallPluginCode([&] { return factory.plain->countClasses(); });
    if (count < 0) {
        LogWarning(L"The factory counts %i classes; reading none\n", static_cast<int>(count));
        return 0;
    }
    if (count > kMaxClasses) {
        LogWarning(L"The factory counts %i classes; reading only the first %i\n", static_cast<int>(count),
                   static_cast<int>(kMaxClasses));
        return kMaxClasses;
    }
    return count;
}

bool IsListed(const CVst3ClassList& classes, const char* id) {
    for (int32_t i = 0; i < classes.GetCount(); ++i)
        if (classes[i] && std::strcmp(classes[i]->id, id) == 0) return true;
    return false;
}

// The class record with the factory's vendor where the class names none.
CVst3Class* NewClass(const SFactory& factory, int32 index, const CVst3Record& record) {
    auto* found = new (std::nothrow) CVst3Class;
    if (!found) return nullptr;
    if (!ReadClassAt(factory, index, *found)) {
        delete found;
        return nullptr;
    }
    if (found->vendor.IsEmpty()) found->vendor = record.vendor;
    return found;
}

void AddClass(CVst3Record& record, CVst3Class* found) {
    if (!record.classes.Add(found)) delete found;
}

const wchar_t* MediaName(MediaType type) { return type == kAudio ? L"audio" : L"event"; }
const wchar_t* DirectionName(BusDirection direction) { return direction == kInput ? L"input" : L"output"; }

// The buses of one media type and direction. A bus is what it was asked for
// as, whatever the plug-in wrote into those two members.
void ReadBuses(IComponent* component, MediaType type, BusDirection direction, CVst3Record& record) {
    int32 count = CallPluginCode([&] { return component->getBusCount(type, direction); });
    if (count < 0) count = 0;
    if (count > kMaxBusesPerKind) {
        LogWarning(L"The component counts %i %s %s buses; reading only the first %i\n", static_cast<int>(count),
                   MediaName(type), DirectionName(direction), static_cast<int>(kMaxBusesPerKind));
        count = kMaxBusesPerKind;
    }
    for (int32 index = 0; index < count; ++index) {
        BusInfo info;
        std::memset(&info, 0, sizeof(info));
        const tresult result = CallPluginCode([&] { return component->getBusInfo(type, direction, index, info); });
        if (result != kResultOk) {
            LogWarning(L"getBusInfo of %s %s bus %i failed (result %s)\n", MediaName(type), DirectionName(direction),
                       static_cast<int>(index), ResultText(result));
            continue;
        }
        auto* bus = new (std::nothrow) CVst3Bus;
        if (!bus) return;
        bus->mediaType = type;
        bus->direction = direction;
        bus->channelCount = info.channelCount;
        bus->name = ReadPluginText(info.name);
        bus->busType = info.busType;
        bus->flags = info.flags;
        if (!record.buses.Add(bus)) delete bus;
    }
}

void ReadController(IComponent* component, CVst3Record& record) {
    TUID controller;
    std::memset(controller, 0, sizeof(controller));
    const tresult result = CallPluginCode([&] { return component->getControllerClassId(controller); });
    record.controller = result == kResultOk && !IsAllZero(controller) ? ClassIdText(controller) : CWideString();
}

}  // namespace

bool InitVst3Module(HMODULE module, CVst3Record& record) {
    const InitModuleProc init = ExportOf<InitModuleProc>(module, "InitDll");
    if (!init) return true;
    LogInfo(L"Calling InitDll...\n");
    const bool initialised = CallPluginCode(init);
    if (!initialised) record.error = CWideString::From(L"InitDll returned false");
    return initialised;
}

void ExitVst3Module(HMODULE module) {
    const ExitModuleProc exit = ExportOf<ExitModuleProc>(module, "ExitDll");
    if (!exit) return;
    LogInfo(L"Calling ExitDll...\n");
    CallPluginCode(exit);
}

bool ListVst3Classes(HMODULE module, CVst3Record& record) {
    SFactory factory;
    if (!OpenFactory(module, factory, record)) return false;
    ReadFactoryInfo(factory, record);
    const int32 count = ClassCount(factory);
    for (int32 index = 0; index < count; ++index) {
        CVst3Class* found = NewClass(factory, index, record);
        if (!found) continue;
        LogInfo(L"Found class: %S - %s (%s)\n", found->id, found->name, found->category);
        if (IsListed(record.classes, found->id)) {
            LogInfo(L"   - duplicate, ignoring\n");
            delete found;
            continue;
        }
        AddClass(record, found);
    }
    return true;
}

EVst3ClassOutcome ProbeVst3Class(HMODULE module, const TUID& classId, CVst3Record& record) {
    const CWideString idText = ClassIdText(classId);
    SFactory factory;
    if (!OpenFactory(module, factory, record)) return EVst3ClassOutcome::kModuleRefused;
    ReadFactoryInfo(factory, record);

    char wanted[kClassIdTextLength + 1];
    FormatClassId(classId, wanted);
    CVst3Class* found = nullptr;
    for (int32 index = 0, count = ClassCount(factory); index < count && !found; ++index) {
        found = NewClass(factory, index, record);
        if (found && std::strcmp(found->id, wanted) != 0) {
            delete found;
            found = nullptr;
        }
    }
    if (!found) {
        record.error = Format(L"the module has no class %s", idText);
        return EVst3ClassOutcome::kClassRefused;
    }
    const bool isAudioClass = found->category.Equals(Format(L"%S", kVstAudioEffectClass));
    const CWideString category = found->category;
    AddClass(record, found);
    // the component side only: a controller (or any other class) is never made
    if (!isAudioClass) {
        record.error = Format(L"class %s is a '%s', not an audio module class", idText, category);
        return EVst3ClassOutcome::kClassRefused;
    }

    LogInfo(L"Creating the component of class %s...\n", idText);
    CModuleObject<IComponent> component;
    void* object = nullptr;
    const tresult created =
        CallPluginCode([&] { return factory.plain->createInstance(classId, kIComponentIid.bytes, &object); });
    if (created == kResultOk) component.Take(object);
    if (created != kResultOk || !component) {
        record.error = Format(L"createInstance of class %s failed (result %s)", idText, ResultText(created));
        return EVst3ClassOutcome::kClassRefused;
    }
    LogInfo(L"Initializing the component...\n");
    const tresult initialized = CallPluginCode([&] { return component->initialize(Vst3HostContext()); });
    if (initialized != kResultOk) {
        record.error = Format(L"initialize of class %s failed (result %s)", idText, ResultText(initialized));
        return EVst3ClassOutcome::kClassRefused;
    }
    ReadController(component.Get(), record);
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection direction : {kInput, kOutput}) ReadBuses(component.Get(), type, direction, record);
    LogInfo(L"Terminating the component...\n");
    CallPluginCode([&] { component->terminate(); });
    return EVst3ClassOutcome::kProbed;
}
