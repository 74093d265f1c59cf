#pragma once
// What the scan and the check of a VST3 module both do with its factory: open
// it with its richer interfaces, read its classes, find one audio class, and
// make that class's component, initialised with a host context.
//
// Plug-in code runs through CallPluginCode; every object handed out is held by
// a CModuleObject.
#include <windows.h>

#include <cstdint>

#include "probe/vst3/module_object.h"
#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_record.h"
#include "toolkit/shared_text.h"

// The factory with every interface generation it admits to; each holds a
// reference of its own.
struct SVst3Factory {
    CModuleObject<vst3::IPluginFactory> plain;
    CModuleObject<vst3::IPluginFactory2> second;
    CModuleObject<vst3::IPluginFactory3> third;
};

template <typename TProc>
TProc Vst3Export(HMODULE module, const char* name) {
    return reinterpret_cast<TProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// `out` holds the object's interface `iid` when it gives one.
template <typename TInterface>
void QueryVst3Object(vst3::FUnknown* object, const vst3::STuid& iid, CModuleObject<TInterface>& out) {
    void* answer = nullptr;
    const vst3::tresult result = CallPluginCode([&] { return object->queryInterface(iid.bytes, &answer); });
    if (result == vst3::kResultOk && answer) out.Take(answer);
}

// A tresult the way Windows writes an HRESULT: "0x80004002".
CWideString Vst3ResultText(vst3::tresult result);
// The 32 digits of class_id.h.
CWideString Vst3ClassIdText(const vst3::TUID& id);
bool IsAllZeroTuid(const vst3::TUID& id);

// GetPluginFactory's factory and its richer interfaces; an IPluginFactory3 is
// given `context` as its host context. False (the reason in `error`) when the
// module gives none.
bool OpenVst3Factory(HMODULE module, vst3::FUnknown* context, SVst3Factory& factory, CWideString& error);

// The factory's information into the record's vendor, url, email and flags.
void ReadVst3FactoryInfo(const SVst3Factory& factory, CVst3Record& record);

// The number of class indices to ask for, bounded.
int32_t Vst3ClassCount(const SVst3Factory& factory);

// The class at `index` from the richest record the factory gives for it, with
// `vendor` where it names none; null (with a warning) when no record
// describes it.
CVst3Class* NewVst3Class(const SVst3Factory& factory, int32_t index, const CWideString& vendor);

// The class of id `classId` among the factory's (the caller's to delete), or
// null when there is none.
CVst3Class* FindVst3Class(const SVst3Factory& factory, const vst3::TUID& classId, const CWideString& vendor);

bool IsVst3AudioClass(const CVst3Class& found);

// Creates the component of `classId` and initialises it with `context`.
// False, the reason in `error`, when the factory made none or initialize
// failed; such a component is released without terminate.
bool CreateVst3Component(const SVst3Factory& factory, const vst3::TUID& classId, vst3::FUnknown* context,
                         CModuleObject<vst3::IComponent>& component, CWideString& error);
