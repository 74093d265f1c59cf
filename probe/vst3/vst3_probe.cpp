#include "probe/vst3/vst3_probe.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "probe/plugin_call.h"
#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_browse.h"
#include "probe/vst3/vst3_factory.h"
#include "probe/vst3/vst3_host_context.h"
#include "probe/vst3/vst3_text.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

using namespace vst3;

namespace {

// Components with many buses exist; a count beyond this is a broken answer.
constexpr int32 kMaxBusesPerKind = 1024;

bool IsListed(const CVst3ClassList& classes, const char* id) {
    for (int32_t i = 0; i < classes.GetCount(); ++i)
        if (classes[i] && std::strcmp(classes[i]->id, id) == 0) return true;
    return false;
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
                       static_cast<int>(index), Vst3ResultText(result));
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
    record.controller = result == kResultOk && !IsAllZeroTuid(controller) ? Vst3ClassIdText(controller) : CWideString();
}

}  // namespace

bool InitVst3Module(HMODULE module, CVst3Record& record) {
    const InitModuleProc init = Vst3Export<InitModuleProc>(module, "InitDll");
    if (!init) return true;
    LogInfo(L"Calling InitDll...\n");
    SetCrashPlace(L"start-up code (InitDll)");
    const bool initialised = CallPluginCode(init);
    SetCrashPlace(nullptr);
    if (!initialised) record.error = CWideString::From(L"InitDll returned false");
    return initialised;
}

void ExitVst3Module(HMODULE module) {
    const ExitModuleProc exit = Vst3Export<ExitModuleProc>(module, "ExitDll");
    if (!exit) return;
    LogInfo(L"Calling ExitDll...\n");
    CallPluginCode(exit);
}

bool ListVst3Classes(HMODULE module, const CWideString& modulePath, CVst3Record& record) {
    SVst3Factory factory;
    if (!OpenVst3Factory(module, Vst3HostContext(), factory, record.error)) return false;
    ReadVst3FactoryInfo(factory, record);
    const int32 count = Vst3ClassCount(factory);
    for (int32 index = 0; index < count; ++index) {
        CVst3Class* found = NewVst3Class(factory, index, record.vendor);
        if (!found) continue;
        LogInfo(L"Found class: %S - %s (%s)\n", found->id, found->name, found->category);
        if (IsListed(record.classes, found->id)) {
            LogInfo(L"   - duplicate, ignoring\n");
            delete found;
            continue;
        }
        AddClass(record, found);
    }
    ReadVst3ModuleBrowse(factory, record.classes, modulePath, record.browse);
    return true;
}

EVst3ClassOutcome ProbeVst3Class(HMODULE module, const TUID& classId, CVst3Record& record) {
    const CWideString idText = Vst3ClassIdText(classId);
    SVst3Factory factory;
    if (!OpenVst3Factory(module, Vst3HostContext(), factory, record.error)) return EVst3ClassOutcome::kModuleRefused;
    ReadVst3FactoryInfo(factory, record);

    CVst3Class* found = FindVst3Class(factory, classId, record.vendor);
    if (!found) {
        record.error = Format(L"the module has no class %s", idText);
        return EVst3ClassOutcome::kClassRefused;
    }
    const bool isAudioClass = IsVst3AudioClass(*found);
    const CWideString category = found->category;
    const CVst3Class& requested = *found;
    AddClass(record, found);
    // the component side only: a controller (or any other class) is never made
    if (!isAudioClass) {
        record.error = Format(L"class %s is a '%s', not an audio module class", idText, category);
        return EVst3ClassOutcome::kClassRefused;
    }

    CModuleObject<IComponent> component;
    if (!CreateVst3Component(factory, classId, Vst3HostContext(), component, record.error))
        return EVst3ClassOutcome::kClassRefused;
    ReadController(component.Get(), record);
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection direction : {kInput, kOutput}) ReadBuses(component.Get(), type, direction, record);
    ReadVst3ClassBrowse(factory, component.Get(), requested, record.browse);
    LogInfo(L"Terminating the component...\n");
    CallPluginCode([&] { component->terminate(); });
    return EVst3ClassOutcome::kProbed;
}
