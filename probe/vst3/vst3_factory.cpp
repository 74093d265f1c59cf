/*
 * Opens a module's GetPluginFactory object together with whichever IPluginFactory2 and
 * IPluginFactory3 interfaces it admits to, then reads factory information, class records and
 * components through that SVst3Factory. OpenVst3Factory has to succeed first, because every later
 * function calls factory.plain without a check and uses second and third only when present. For
 * each index, class reading tries the unicode record, then the second, then the plain one. Every
 * call into plug-in code goes through CallPluginCode, and text from zeroed record buffers is read
 * with ReadPluginText.
 */
#include "probe/vst3/vst3_factory.h"

#include <cstring>
#include <new>

#include "probe/plugin_call.h"
#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_text.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

using namespace vst3;

namespace {

// Modules with hundreds of classes exist; a count beyond this is a broken
// answer, and the bound keeps it from turning into an endless scan.
constexpr int32 kMaxClasses = 8192;

// The factory as the interface `iid`, when it admits to it. A refusal that
// still stores an object hands over no reference, so that one is left alone.
template <typename TInterface>
void QueryFactory(const SVst3Factory& factory, const STuid& iid, CModuleObject<TInterface>& out) {
    // The object is taken only on kResultOk with a non-null answer; otherwise `out` is left as it
    // was.
    void* object = nullptr;
    const tresult result = CallPluginCode([&] { return factory.plain->queryInterface(iid.bytes, &object); });
    if (result == kResultOk && object) out.Take(object);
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

// A class may be registered in the unicode records alone, and a factory whose
// unicode record fails for one index may still describe it in an older one.
bool ReadClassAt(const SVst3Factory& factory, int32 index, CVst3Class& out) {
    tresult result = kNotImplemented;
    if (factory.third) {
        PClassInfoW info;
        // Zeroing first means any field the plug-in leaves unwritten reads as empty text or zero.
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
    // The plain record is the last resort and is always asked for, since factory.plain is
    // required.
    PClassInfo info;
    std::memset(&info, 0, sizeof(info));
    result = CallPluginCode([&] { return factory.plain->getClassInfo(index, &info); });
    if (result == kResultOk) {
        // Only the common members are set, so classFlags, subCategories, vendor, version and
        // sdkVersion keep whatever `out` held before.
        TakeCommon(info, out);
        return true;
    }
    // The result logged is the one from the plain getClassInfo, the last call made.
    LogWarning(L"The factory describes no class at index %i (result %s)\n", static_cast<int>(index),
               Vst3ResultText(result));
    return false;
}

}  // namespace

// The value is cast to unsigned first, so a negative result such as -1 prints as 0xFFFFFFFF.
CWideString Vst3ResultText(tresult result) { return Format(L"0x%.8X", static_cast<uint32_t>(result)); }

CWideString Vst3ClassIdText(const TUID& id) {
    char text[kClassIdTextLength + 1];
    FormatClassId(id, text);
    // FormatClassId writes narrow digits, and %S widens them into the wide string.
    return Format(L"%S", text);
}

bool IsAllZeroTuid(const TUID& id) {
    // Any non-zero byte ends the scan early.
    for (size_t i = 0; i < sizeof(TUID); ++i)
        if (id[i] != 0) return false;
    return true;
}

bool OpenVst3Factory(HMODULE module, FUnknown* context, SVst3Factory& factory, CWideString& error) {
    const GetFactoryProc getFactory = Vst3Export<GetFactoryProc>(module, "GetPluginFactory");
    if (!getFactory) {
        error = CWideString::From(L"GetPluginFactory not found, not a VST3 module");
        return false;
    }
    LogInfo(L"Calling GetPluginFactory...\n");
    // The factory comes back holding a reference, which factory.plain takes over below.
    IPluginFactory* plain = CallPluginCode(getFactory);
    if (!plain) {
        error = CWideString::From(L"GetPluginFactory returned NULL");
        return false;
    }
    factory.plain.Take(plain);
    // Either query may leave its holder empty, and the function still succeeds as long as the
    // plain factory exists.
    QueryFactory(factory, kIPluginFactory3Iid, factory.third);
    QueryFactory(factory, kIPluginFactory2Iid, factory.second);
    LogInfo(L"Reading classes through %s\n",
            factory.third ? L"IPluginFactory3" : factory.second ? L"IPluginFactory2" : L"IPluginFactory");
    // a factory may look for the host while it makes components
    if (factory.third) CallPluginCode([&] { factory.third->setHostContext(context); });
    return true;
}

void ReadVst3FactoryInfo(const SVst3Factory& factory, CVst3Record& record) {
    PFactoryInfo info;
    std::memset(&info, 0, sizeof(info));
    const tresult result = CallPluginCode([&] { return factory.plain->getFactoryInfo(&info); });
    // The plug-in may have written part of the record before failing, so it is zeroed again and
    // the record gets empty text and zero flags.
    if (result != kResultOk) {
        LogWarning(L"getFactoryInfo failed (result %s)\n", Vst3ResultText(result));
        std::memset(&info, 0, sizeof(info));
    }
    record.vendor = ReadPluginText(info.vendor);
    record.url = ReadPluginText(info.url);
    record.email = ReadPluginText(info.email);
    record.factoryFlags = static_cast<uint32_t>(info.flags);
}

int32_t Vst3ClassCount(const SVst3Factory& factory) {
    const int32 count = CallPluginCode([&] { return factory.plain->countClasses(); });
    // A negative count becomes 0, so class loops read nothing.
    if (count < 0) {
        LogWarning(L"The factory counts %i classes; reading none\n", static_cast<int>(count));
        return 0;
    }
    // For example, a count of 10000 is cut to 8192, so only indices 0 to 8191 are read.
    if (count > kMaxClasses) {
        LogWarning(L"The factory counts %i classes; reading only the first %i\n", static_cast<int>(count),
                   static_cast<int>(kMaxClasses));
        return kMaxClasses;
    }
    return count;
}

CVst3Class* NewVst3Class(const SVst3Factory& factory, int32_t index, const CWideString& vendor) {
    // An allocation failure returns null, the same as a class with no readable record.
    auto* found = new (std::nothrow) CVst3Class;
    if (!found) return nullptr;
    if (!ReadClassAt(factory, index, *found)) {
        delete found;
        return nullptr;
    }
    // A class read from the plain record never sets its own vendor, so it always takes the
    // factory's vendor here.
    if (found->vendor.IsEmpty()) found->vendor = vendor;
    return found;
}

CVst3Class* FindVst3Class(const SVst3Factory& factory, const TUID& classId, const CWideString& vendor) {
    char wanted[kClassIdTextLength + 1];
    FormatClassId(classId, wanted);
    // Each index builds a fresh class and compares the formatted id text; the first match wins.
    // Unreadable indices give null and are skipped, while non-matching classes are deleted.
    for (int32 index = 0, count = Vst3ClassCount(factory); index < count; ++index) {
        CVst3Class* found = NewVst3Class(factory, index, vendor);
        if (found && std::strcmp(found->id, wanted) == 0) return found;
        delete found;
    }
    return nullptr;
}

bool IsVst3AudioClass(const CVst3Class& found) {
    // This is an exact text match of the category against kVstAudioEffectClass, widened.
    return found.category.Equals(Format(L"%S", kVstAudioEffectClass));
}

bool CreateVst3Component(const SVst3Factory& factory, const TUID& classId, FUnknown* context,
                         CModuleObject<IComponent>& component, CWideString& error) {
    const CWideString idText = Vst3ClassIdText(classId);
    LogInfo(L"Creating the component of class %s...\n", idText);
    void* object = nullptr;
    const tresult created =
        CallPluginCode([&] { return factory.plain->createInstance(classId, kIComponentIid.bytes, &object); });
    // An object stored alongside a failing result is left alone, just as in QueryFactory.
    if (created == kResultOk) component.Take(object);
    // A kResultOk with a null object also counts as a failure, and the message then shows the
    // success code.
    if (created != kResultOk || !component) {
        error = Format(L"createInstance of class %s failed (result %s)", idText, Vst3ResultText(created));
        return false;
    }
    LogInfo(L"Initializing the component...\n");
    const tresult initialized = CallPluginCode([&] { return component->initialize(context); });
    if (initialized != kResultOk) {
        error = Format(L"initialize of class %s failed (result %s)", idText, Vst3ResultText(initialized));
        // After a failed initialize the component is dropped, so `component` is left empty.
        component.Reset();
        return false;
    }
    return true;
}
