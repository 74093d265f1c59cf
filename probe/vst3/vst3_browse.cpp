#include "probe/vst3/vst3_browse.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>

#include "probe/browse/ara_factory.h"
#include "probe/browse/vst_preset_files.h"
#include "probe/vst3/vst3_host_context.h"
#include "probe/vst3/vst3_memory_stream.h"
#include "probe/vst3/vst3_text.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/scoped_handle.h"
#include "toolkit/text_conversion.h"

using namespace vst3;

namespace {

// Bounds on what a controller's answers make the scan read.
constexpr int32 kMostProgramLists = 1024;
constexpr int32 kMostUnits = 4096;

bool IsCategory(const CVst3Class& found, const char* category) {
    const wchar_t* text = found.category.Text() ? found.category.Text() : L"";
    size_t i = 0;
    for (; category[i]; ++i)
        if (text[i] != static_cast<wchar_t>(static_cast<unsigned char>(category[i]))) return false;
    return text[i] == 0;
}

// An object of class `found` as interface `iid`, made by the factory.
template <typename TInterface>
bool CreateClassObject(const SVst3Factory& factory, const CVst3Class& found, const STuid& iid,
                       CModuleObject<TInterface>& object, CWideString& problem) {
    TUID id;
    if (!ParseClassId(found.id, id)) return false;
    void* made = nullptr;
    const tresult created = CallPluginCode([&] { return factory.plain->createInstance(id, iid.bytes, &made); });
    if (created == kResultOk && made) {
        object.Take(made);
        return true;
    }
    problem = Format(L"its '%s' class %S could not be made: createInstance answered %s", found.category, found.id,
                     Vst3ResultText(created));
    return false;
}

void ReadAraFactories(const SVst3Factory& factory, const CVst3ClassList& classes, CBrowseRecord& record) {
    for (int32_t i = 0; i < classes.GetCount(); ++i) {
        const CVst3Class* found = classes[i];
        if (!found || !IsCategory(*found, kAraMainFactoryClass)) continue;
        LogInfo(L"Reading the ARA factory of class %S...\n", found->id);
        CModuleObject<IAraMainFactory> mainFactory;
        CWideString problem;
        if (!CreateClassObject(factory, *found, kAraIMainFactoryIid, mainFactory, problem)) {
            record.AddProblem(problem);
            continue;
        }
        const void* araFactory = CallPluginCode([&] { return mainFactory->getFactory(); });
        auto* info = new (std::nothrow) CAraFactoryInfo;
        if (!info) return;
        if (!ReadAraFactory(araFactory, *info, problem)) {
            record.AddProblem(problem);
            delete info;
            continue;
        }
        info->plugin = found->name;
        record.AddAraFactory(info);
    }
}

// The folder above the one the binary lies in, when that is a bundle's
// "Contents"; empty otherwise.
CWideString BundleContents(const CWideString& modulePath) {
    const wchar_t* path = modulePath.Text() ? modulePath.Text() : L"";
    int32_t cut = modulePath.GetLength();
    for (int up = 0; up < 2; ++up) {
        while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
        if (cut == 0) return CWideString();
        --cut;
    }
    int32_t start = cut;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
    if (cut - start != 8 || _wcsnicmp(path + start, L"Contents", 8) != 0) return CWideString();
    CWideString contents;
    contents.Assign(path, cut);
    return contents;
}

// The moduleinfo.json of a bundle: in Contents\Resources since SDK 3.7.8, in
// Contents before. False when there is none.
bool ReadModuleInfo(const CWideString& modulePath, CBrowseRecord& record) {
    const CWideString contents = BundleContents(modulePath);
    if (contents.IsEmpty()) return false;
    for (const wchar_t* place : {L"%s\\Resources\\moduleinfo.json", L"%s\\moduleinfo.json"}) {
        const CWideString path = Format(place, contents);
        CScopedFileHandle file(CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) continue;
        LARGE_INTEGER size = {};
        GetFileSizeEx(file.Get(), &size);
        if (size.QuadPart > kLargestModuleInfoBytes) {
            record.AddProblem(Format(L"its moduleinfo.json is larger than %i bytes (%i): not read",
                                     static_cast<int>(kLargestModuleInfoBytes), static_cast<long long>(size.QuadPart)));
            return true;
        }
        CNarrowString text;
        char* bytes = text.Reserve(static_cast<int32_t>(size.QuadPart));
        DWORD read = 0;
        if (!bytes || !ReadFile(file.Get(), bytes, static_cast<DWORD>(size.QuadPart), &read, nullptr)) read = 0;
        if (bytes) bytes[read] = 0;
        record.SetCompatibility(pipe_protocol::kCompatibilityModuleInfo, Utf8ToWide(bytes ? bytes : ""));
        return true;
    }
    return false;
}

void ReadCompatibilityClass(const SVst3Factory& factory, const CVst3ClassList& classes, CBrowseRecord& record) {
    for (int32_t i = 0; i < classes.GetCount(); ++i) {
        const CVst3Class* found = classes[i];
        if (!found || !IsCategory(*found, kPluginCompatibilityClass)) continue;
        LogInfo(L"Reading the compatibility list of class %S...\n", found->id);
        CModuleObject<IPluginCompatibility> compatibility;
        CWideString problem;
        if (!CreateClassObject(factory, *found, kIPluginCompatibilityIid, compatibility, problem)) {
            record.AddProblem(problem);
            return;
        }
        CVst3MemoryStream* stream = CVst3MemoryStream::NewWritable();
        if (!stream) return;
        const tresult written = CallPluginCode([&] { return compatibility->getCompatibilityJSON(stream); });
        if (written != kResultOk) {
            record.AddProblem(Format(L"its compatibility class %S wrote no list: getCompatibilityJSON answered %s",
                                     found->id, Vst3ResultText(written)));
        } else if (stream->Overflowed()) {
            record.AddProblem(Format(L"its compatibility class %S wrote a list too large to keep", found->id));
        } else {
            CNarrowString text;
            char* bytes = text.Reserve(static_cast<int32_t>(stream->Size()));
            if (bytes) {
                std::memcpy(bytes, stream->Bytes(), stream->Size());
                bytes[stream->Size()] = 0;
            }
            record.SetCompatibility(pipe_protocol::kCompatibilityInterface, Utf8ToWide(bytes ? bytes : ""));
        }
        stream->release();
        return;
    }
}

// The edit controller of a component: the component itself for a single-
// component plug-in, else one of the class it names, initialised.
bool MakeController(const SVst3Factory& factory, IComponent* component, CModuleObject<IEditController>& controller,
                    bool& initialised, CWideString& problem) {
    initialised = false;
    QueryVst3Object(component, kIEditControllerIid, controller);
    if (controller) return true;
    TUID id;
    std::memset(id, 0, sizeof(id));
    const tresult named = CallPluginCode([&] { return component->getControllerClassId(id); });
    if (named != kResultOk || IsAllZeroTuid(id)) return false;
    void* made = nullptr;
    const tresult created =
        CallPluginCode([&] { return factory.plain->createInstance(id, kIEditControllerIid.bytes, &made); });
    if (created != kResultOk || !made) {
        problem = Format(L"its edit controller (class %s) could not be made to read its program lists: "
                         L"createInstance answered %s",
                         Vst3ClassIdText(id), Vst3ResultText(created));
        return false;
    }
    controller.Take(made);
    const tresult started = CallPluginCode([&] { return controller->initialize(Vst3HostContext()); });
    if (started != kResultOk) {
        problem = Format(L"its edit controller (class %s) refused to initialize: it answered %s", Vst3ClassIdText(id),
                         Vst3ResultText(started));
        controller.Reset();
        return false;
    }
    initialised = true;
    return true;
}

// The name of the unit that uses program list `listId`; empty when none does.
CWideString UnitOfList(IUnitInfo* units, int32 listId) {
    int32 count = CallPluginCode([&] { return units->getUnitCount(); });
    if (count > kMostUnits) count = kMostUnits;
    for (int32 i = 0; i < count; ++i) {
        UnitInfo unit;
        std::memset(&unit, 0, sizeof(unit));
        if (CallPluginCode([&] { return units->getUnitInfo(i, unit); }) != kResultOk) continue;
        if (unit.programListId == listId) return ReadPluginText(unit.name);
    }
    return CWideString::From(L"");
}

void ReadProgramLists(IUnitInfo* units, CBrowseRecord& record) {
    int32 lists = CallPluginCode([&] { return units->getProgramListCount(); });
    if (lists < 0) {
        record.AddProblem(Format(L"it counts %i program lists", static_cast<int>(lists)));
        return;
    }
    if (lists > kMostProgramLists) {
        record.AddProblem(Format(L"it counts %i program lists; the first %i were read", static_cast<int>(lists),
                                 static_cast<int>(kMostProgramLists)));
        lists = kMostProgramLists;
    }
    for (int32 index = 0; index < lists; ++index) {
        ProgramListInfo list;
        std::memset(&list, 0, sizeof(list));
        if (CallPluginCode([&] { return units->getProgramListInfo(index, list); }) != kResultOk) {
            record.AddProblem(Format(L"it did not describe program list %i of %i", static_cast<int>(index),
                                     static_cast<int>(lists)));
            continue;
        }
        if (list.programCount < 0) {
            record.AddProblem(Format(L"its program list '%s' counts %i programs", ReadPluginText(list.name),
                                     static_cast<int>(list.programCount)));
            continue;
        }
        const CWideString listName = ReadPluginText(list.name);
        const CWideString unitName = UnitOfList(units, list.id);
        // names are asked only for the programs there is room to keep
        const int64_t room = pipe_protocol::kMostPresetItems - record.Presets().GetCount();
        const int32 named = room <= 0 ? 0 : (list.programCount < room ? list.programCount : static_cast<int32>(room));
        for (int32 program = 0; program < named; ++program) {
            String128 name;
            std::memset(name, 0, sizeof(name));
            CallPluginCode([&] { return units->getProgramName(list.id, program, name); });
            auto* item = new (std::nothrow) CPresetItem;
            if (item) {
                item->kind = pipe_protocol::kPresetKindProgramList;
                item->name = ReadPluginText(name);
                item->group = listName;
                item->location = unitName;
                item->loadKey = Format(L"%i:%i", static_cast<int>(list.id), static_cast<int>(program));
            }
            record.AddPreset(item);
        }
        record.CountPresets(list.programCount - named);
    }
}

}  // namespace

void ReadVst3ModuleBrowse(const SVst3Factory& factory, const CVst3ClassList& classes, const CWideString& modulePath,
                          CBrowseRecord& record) {
    ReadAraFactories(factory, classes, record);
    // a module with moduleinfo.json has its list there, whatever a class says
    if (!ReadModuleInfo(modulePath, record)) ReadCompatibilityClass(factory, classes, record);
}

void ReadVst3ClassBrowse(const SVst3Factory& factory, IComponent* component, const CVst3Class& found,
                         CBrowseRecord& record) {
    CModuleObject<IEditController> controller;
    bool initialised = false;
    CWideString problem;
    if (MakeController(factory, component, controller, initialised, problem)) {
        CModuleObject<IUnitInfo> units;
        QueryVst3Object(controller.Get(), kIUnitInfoIid, units);
        if (units) {
            LogInfo(L"Reading the program lists...\n");
            ReadProgramLists(units.Get(), record);
        }
        units.Reset();
        if (initialised) CallPluginCode([&] { controller->terminate(); });
    } else if (!problem.IsEmpty()) {
        record.AddProblem(problem);
    }
    FindVstPresetFiles(found.vendor, found.name, found.id, record);
}
