#include "tests/plugins/vst3/vst3_kit.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>

#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

STestVst3Counters g_counters;
STestVst3Plugin g_plugin;
bool g_described = false;
// The factory reaches the class records only through g_classTable, which is
// null until they are set up (see classesNeedInitDll).
struct SClassTable {
    const STestVst3Class* classes;
};
SClassTable g_classTableInUse;
const SClassTable* volatile g_classTable = nullptr;

void EnsureDescribed() {
    if (g_described) return;
    g_described = true;
    DescribeVst3TestPlugin(g_plugin);
    g_classTableInUse.classes = g_plugin.classes;
    if (!g_plugin.classesNeedInitDll) g_classTable = &g_classTableInUse;
}

template <size_t N>
void CopyText(char8 (&out)[N], const char* text) {
    std::strncpy(out, text ? text : "", N - 1);
    out[N - 1] = 0;
}

template <size_t N>
void CopyText(char16 (&out)[N], const char16_t* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i) out[i] = text[i];
    out[i] = 0;
}

// The description's 8-bit texts are ASCII, so each byte is its own code unit.
template <size_t N>
void WidenText(char16 (&out)[N], const char* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

// Null for an index out of range. Faults, reading through a null pointer, while
// the table is not set up.
const STestVst3Class* ClassAt(int32 index) {
    if (index < 0 || index >= g_plugin.classCount) return nullptr;
    const SClassTable* table = g_classTable;
    return table->classes + index;
}

// A component that only describes itself: its buses and its controller's id,
// no processing and no state.
class CTestComponent final : public CVst3Counted<CTestComponent, IComponent> {
public:
    explicit CTestComponent(const STestVst3Class& description) : m_class(description) {
        ++g_counters.instancesCreated;
        ++g_counters.instancesAlive;
    }

    ~CTestComponent() { --g_counters.instancesAlive; }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        // a controller class is a plain IPluginBase: it has no buses to offer
        return AnswerVst3Query(iid, obj,
                               {{kFUnknownIid, this},
                                {kIPluginBaseIid, this},
                                {kIComponentIid, IsKitAudioClass(m_class) ? this : nullptr}});
    }

    tresult VST3_API initialize(FUnknown* context) override {
        ++g_counters.initializeCalls;
        if (g_plugin.onInitialize) g_plugin.onInitialize();
        return m_host.Initialize(context, g_plugin.lateHostThread);
    }

    tresult VST3_API terminate() override {
        ++g_counters.terminateCalls;
        m_host.Terminate();
        return kResultOk;
    }

    tresult VST3_API getControllerClassId(TUID classId) override {
        if (!classId) return kInvalidArgument;
        if (!m_class.controller) return kResultFalse;
        CopyTuid(classId, *m_class.controller);
        return kResultTrue;
    }

    // One fixed bus layout, so there is no other mode to switch to.
    tresult VST3_API setIoMode(IoMode /*mode*/) override { return kNotImplemented; }

    int32 VST3_API getBusCount(MediaType type, BusDirection dir) override { return CountKitBuses(m_class, type, dir); }

    tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        return FillKitBusInfo(m_class, type, dir, index, bus);
    }

    // No bus routes to another in particular.
    tresult VST3_API getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/) override {
        return kNotImplemented;
    }

    tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool /*state*/) override {
        return FindKitBus(m_class, type, dir, index) ? kResultTrue : kInvalidArgument;
    }

    tresult VST3_API setActive(TBool /*state*/) override { return kResultOk; }

    // No state worth keeping.
    tresult VST3_API setState(IBStream* /*state*/) override { return kNotImplemented; }
    tresult VST3_API getState(IBStream* /*state*/) override { return kNotImplemented; }

private:
    const STestVst3Class& m_class;
    CKitHostLink m_host;
};

// One factory per module, living as long as the module. It counts only the
// host's references; when the last goes, it lets go of the host context, as a
// factory that destroys itself would.
class CTestFactory final : public IPluginFactory3 {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        const int32 level = g_plugin.factoryLevel;
        return AnswerVst3Query(iid, obj,
                               {{kFUnknownIid, this},
                                {kIPluginFactoryIid, this},
                                {kIPluginFactory2Iid, level >= 2 ? this : nullptr},
                                {kIPluginFactory3Iid, level >= 3 ? this : nullptr}});
    }

    uint32 VST3_API addRef() override {
        const uint32 count = ++m_references;
        g_counters.factoryReferences = static_cast<int32_t>(count);
        return count;
    }

    uint32 VST3_API release() override {
        uint32 count = m_references.load();
        // a release too many leaves the count at 0 rather than wrapping it
        while (count > 0 && !m_references.compare_exchange_weak(count, count - 1)) {
        }
        if (count == 0) return 0;
        g_counters.factoryReferences = static_cast<int32_t>(count - 1);
        if (count == 1) SetContext(nullptr);
        return count - 1;
    }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        CopyText(info->vendor, g_plugin.vendor);
        CopyText(info->url, g_plugin.url);
        CopyText(info->email, g_plugin.email);
        info->flags = g_plugin.factoryFlags;
        return kResultOk;
    }

    int32 VST3_API countClasses() override { return g_plugin.classCount; }

    tresult VST3_API getClassInfo(int32 index, PClassInfo* info) override {
        if (!info) return kInvalidArgument;
        const STestVst3Class* description = ClassAt(index);
        if (!description) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        if (description->unicodeOnly) return kResultFalse;
        CopyTuid(info->cid, description->cid);
        info->cardinality = description->cardinality;
        CopyText(info->category, description->category);
        CopyText(info->name, description->name);
        return kResultOk;
    }

    tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        const STestVst3Class* description = nullptr;
        for (int32 i = 0; i < g_plugin.classCount && !description; ++i)
            if (IsTuid(cid, ClassAt(i)->cid)) description = ClassAt(i);
        if (!description || description->createFails) return kNoInterface;
        FUnknown* made = description->audio            ? NewKitAudioComponent(*description)
                         : description->editController ? NewKitController(*description)
                                                        : NewKitBrowseObject(*description);
        if (!made) made = new (std::nothrow) CTestComponent(*description);
        if (!made) return kOutOfMemory;
        const tresult result = made->queryInterface(iid, obj);
        made->release();  // the caller's reference, if any, keeps it
        return result;
    }

    tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) override {
        if (!info) return kInvalidArgument;
        const STestVst3Class* description = ClassAt(index);
        if (!description) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        if (description->unicodeOnly) return kResultFalse;
        CopyTuid(info->cid, description->cid);
        info->cardinality = description->cardinality;
        CopyText(info->category, description->category);
        CopyText(info->name, description->name);
        info->classFlags = description->classFlags;
        CopyText(info->subCategories, description->subCategories);
        CopyText(info->vendor, description->vendor);
        CopyText(info->version, description->version);
        CopyText(info->sdkVersion, description->sdkVersion);
        return kResultOk;
    }

    tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        if (!info) return kInvalidArgument;
        const STestVst3Class* description = ClassAt(index);
        if (!description) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        CopyTuid(info->cid, description->cid);
        info->cardinality = description->cardinality;
        CopyText(info->category, description->category);
        if (description->unicodeName)
            CopyText(info->name, description->unicodeName);
        else
            WidenText(info->name, description->name);
        info->classFlags = description->classFlags;
        CopyText(info->subCategories, description->subCategories);
        WidenText(info->vendor, description->vendor);
        WidenText(info->version, description->version);
        WidenText(info->sdkVersion, description->sdkVersion);
        return kResultOk;
    }

    tresult VST3_API setHostContext(FUnknown* context) override {
        if (context) ++g_counters.factoryContexts;
        SetContext(context);
        return kResultOk;
    }

private:
    void SetContext(FUnknown* context) {
        if (context) context->addRef();
        if (m_context) m_context->release();
        m_context = context;
    }

    std::atomic<uint32> m_references{0};
    FUnknown* m_context = nullptr;
};

CTestFactory g_factory;

// Asks the context for IHostApplication and its name; false when either is refused.
bool AskHostName(FUnknown* context, char16 (&name)[128]) {
    if (!context) return false;
    void* answer = nullptr;
    if (context->queryInterface(kIHostApplicationIid.bytes, &answer) != kResultOk || !answer) return false;
    auto* host = static_cast<IHostApplication*>(answer);
    std::memset(name, 0, sizeof(name));
    const bool named = host->getName(name) == kResultOk;
    name[127] = 0;  // a host that fills all 128 characters still leaves a terminated copy
    host->release();
    return named;
}

// What the late thread owns: a reference on the context, its own handle of the
// component's "terminated" event, and a reference on this module so the code
// stays mapped until the thread is done.
struct SLateCall {
    FUnknown* context;
    HANDLE terminated;
    HMODULE module;
};

DWORD WINAPI LateThread(void* parameter) {
    SLateCall call = *static_cast<SLateCall*>(parameter);
    delete static_cast<SLateCall*>(parameter);
    WaitForSingleObject(call.terminated, INFINITE);
    // let the host finish releasing what it holds before the calls come
    Sleep(static_cast<DWORD>(g_plugin.lateHostDelayMs));
    for (int32_t made = 0; g_plugin.lateHostCalls < 0 || made < g_plugin.lateHostCalls; ++made) {
        if (made > 0) Sleep(static_cast<DWORD>(g_plugin.lateHostIntervalMs));
        ++g_counters.lateNameCalls;
        char16 name[128];
        if (AskHostName(call.context, name)) {
            ++g_counters.lateNameAnswers;
            std::memcpy(g_counters.lateHostName, name, sizeof(name));
        }
    }
    call.context->release();
    CloseHandle(call.terminated);
    FreeLibraryAndExitThread(call.module, 0);
}

}  // namespace

STestVst3Counters& KitCounters() { return g_counters; }
const STestVst3Plugin& KitPlugin() { return g_plugin; }

bool IsKitAudioClass(const STestVst3Class& description) {
    return std::strcmp(description.category, kVstAudioEffectClass) == 0;
}

int32_t CountKitBuses(const STestVst3Class& description, MediaType type, BusDirection dir) {
    int32_t count = 0;
    for (int32_t i = 0; i < description.busCount; ++i)
        if (description.buses[i].mediaType == type && description.buses[i].direction == dir) ++count;
    return count;
}

const STestVst3Bus* FindKitBus(const STestVst3Class& description, MediaType type, BusDirection dir, int32_t index) {
    if (index < 0) return nullptr;
    for (int32_t i = 0; i < description.busCount; ++i) {
        const STestVst3Bus& bus = description.buses[i];
        if (bus.mediaType != type || bus.direction != dir) continue;
        if (index-- == 0) return &bus;
    }
    return nullptr;
}

tresult FillKitBusInfo(const STestVst3Class& description, MediaType type, BusDirection dir, int32_t index,
                       BusInfo& bus) {
    const STestVst3Bus* found = FindKitBus(description, type, dir, index);
    if (!found) return kInvalidArgument;
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = found->mediaType;
    bus.direction = found->direction;
    bus.channelCount = found->channelCount;
    CopyText(bus.name, found->name);
    bus.busType = found->busType;
    bus.flags = found->flags;
    return kResultTrue;
}

CKitHostLink::~CKitHostLink() {
    if (m_terminated) {
        SetEvent(m_terminated);
        CloseHandle(m_terminated);
    }
    if (m_context) m_context->release();
}

tresult CKitHostLink::Initialize(FUnknown* context, bool lateThread) {
    if (m_context) return kResultFalse;  // initialized already
    m_context = context;
    if (!context) return kResultOk;
    context->addRef();
    char16 name[128];
    if (AskHostName(context, name)) {
        ++g_counters.hostNameAnswers;
        std::memcpy(g_counters.hostName, name, sizeof(name));
    }
    if (lateThread) StartLateThread();
    return kResultOk;
}

void CKitHostLink::Terminate() {
    if (m_terminated) SetEvent(m_terminated);
    if (m_context) m_context->release();
    m_context = nullptr;
}

void CKitHostLink::StartLateThread() {
    if (m_terminated) return;
    m_terminated = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_terminated) return;
    auto* call = new (std::nothrow) SLateCall{m_context, nullptr, nullptr};
    if (!call) return;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, m_terminated, process, &call->terminated, 0, FALSE, DUPLICATE_SAME_ACCESS) ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&LateThread),
                            &call->module)) {
        if (call->terminated) CloseHandle(call->terminated);
        delete call;
        return;
    }
    m_context->addRef();  // the thread's own
    const HANDLE thread = CreateThread(nullptr, 0, &LateThread, call, 0, nullptr);
    if (!thread) {
        m_context->release();
        CloseHandle(call->terminated);
        FreeLibrary(call->module);
        delete call;
        return;
    }
    CloseHandle(thread);
}

void WriteThroughNullVst3() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

extern "C" IPluginFactory* VST3_API GetPluginFactory() {
    ++g_counters.getPluginFactory;
    EnsureDescribed();
    g_factory.addRef();
    IPluginFactory* factory = &g_factory;
    if (g_plugin.onGetPluginFactory) factory = g_plugin.onGetPluginFactory(factory);
    return factory;
}

extern "C" bool __cdecl InitDll() {
    ++g_counters.initDll;
    EnsureDescribed();
    if (g_plugin.classesNeedInitDll) g_classTable = &g_classTableInUse;
    return g_plugin.initDllResult;
}

extern "C" bool __cdecl ExitDll() {
    ++g_counters.exitDll;
    // torn down again: past ExitDll the records are out of reach once more
    if (g_plugin.classesNeedInitDll) g_classTable = nullptr;
    return true;
}

extern "C" const STestVst3Counters* __cdecl TestVst3Counters() { return &g_counters; }
