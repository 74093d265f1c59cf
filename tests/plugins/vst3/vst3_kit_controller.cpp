// The kit's edit controller (STestVst3Controller); its editor view is in
// vst3_kit_editor.cpp. The
// controller has as many parameters as its component's message told it
// (none before), mirrors the component's settings from setComponentState and
// keeps the note it mirrored in a state of its own.
#include <cstring>
#include <new>

#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

// Opens the controller's own 8-byte state: these four bytes, then the last note.
constexpr char kControllerMagic[4] = {'H', 'D', 'e', 'd'};
// Values kept for this many parameters; more are answered with 0.
constexpr int32 kKeptValues = 16;

// True only for kResultOk and every byte written, as in the component's copy.
bool WriteAll(IBStream* stream, const void* bytes, int32 count) {
    int32 written = 0;
    return stream->write(const_cast<void*>(bytes), count, &written) == kResultOk && written == count;
}

bool ReadAll(IBStream* stream, void* bytes, int32 count) {
    int32 read = 0;
    return stream->read(bytes, count, &read) == kResultOk && read == count;
}

// At most 127 units and a terminator.
void CopyUnits(String128 to, const char16_t* from) {
    // A 200-unit name keeps its first 127 units and a terminator at index 127; a null source gives
    // an empty string.
    int32 i = 0;
    for (; from && from[i] && i < 127; ++i) to[i] = from[i];
    to[i] = 0;
}

// Parameters stay at zero until the component's "parameters" message arrives; values are kept per
// id, apart from that count.
class CController final : public CVst3Counted<CController, IEditController, IConnectionPoint, IUnitInfo> {
public:
    // Holds a reference to the description, which must outlive the controller.
    explicit CController(const STestVst3Controller& description) : m_description(description) {
        ++KitCounters().controllersAlive;
    }
    // Drops the peer and component handler references still held.
    ~CController() {
        if (m_peer) m_peer->release();
        if (m_handler) m_handler->release();
        --KitCounters().controllersAlive;
    }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        IEditController* const controller = this;
        IConnectionPoint* const point = this;
        // The IUnitInfo entry is null when the description has no program list.
        IUnitInfo* const units = m_description.programList ? this : nullptr;
        return AnswerVst3Query(iid, obj,
                               {{kFUnknownIid, controller},
                                {kIPluginBaseIid, controller},
                                {kIEditControllerIid, controller},
                                {kIConnectionPointIid, point},
                                {kIUnitInfoIid, units}});
    }

    // One unit (id 1) using the one program list.
    int32 VST3_API getUnitCount() override { return 1; }
    // The unit methods read m_description.programList without checking it.
    tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) override {
        if (unitIndex != 0) return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = 1;
        CopyUnits(info.name, m_description.programList->unitName);
        info.programListId = m_description.programList->id;
        return kResultOk;
    }
    int32 VST3_API getProgramListCount() override { return 1; }
    tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override {
        if (listIndex != 0) return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = m_description.programList->id;
        CopyUnits(info.name, m_description.programList->name);
        info.programCount = m_description.programList->programCount;
        return kResultOk;
    }
    tresult VST3_API getProgramName(int32 listId, int32 programIndex, String128 name) override {
        const STestVst3ProgramList& list = *m_description.programList;
        // Both the list id and a 0-based index inside programCount must match.
        if (listId != list.id || programIndex < 0 || programIndex >= list.programCount) return kInvalidArgument;
        CopyUnits(name, list.programs[programIndex]);
        return kResultOk;
    }
    tresult VST3_API getProgramInfo(int32, int32, FIDString, String128) override { return kNotImplemented; }
    tresult VST3_API hasProgramPitchNames(int32, int32) override { return kResultFalse; }
    tresult VST3_API getProgramPitchName(int32, int32, int16_t, String128) override { return kNotImplemented; }
    int32 VST3_API getSelectedUnit() override { return 1; }
    tresult VST3_API selectUnit(int32) override { return kResultOk; }
    // Every bus maps to unit 1.
    tresult VST3_API getUnitByBus(MediaType, BusDirection, int32, int32, int32& unitId) override {
        unitId = 1;
        return kResultOk;
    }
    tresult VST3_API setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }

    tresult VST3_API initialize(FUnknown* context) override {
        ++KitCounters().controllerInitializeCalls;
        // Passes false where the component passes the plug-in's lateHostThread setting.
        return m_host.Initialize(context, false);
    }
    tresult VST3_API terminate() override {
        ++KitCounters().controllerTerminateCalls;
        // Terminating drops the component handler, as SetHandler(nullptr) releases it.
        SetHandler(nullptr);
        m_host.Terminate();
        return kResultOk;
    }

    tresult VST3_API setComponentState(IBStream* state) override {
        if (!state) return kInvalidArgument;
        // ReadKitSettings fills m_mirror only when the whole block reads, so a bad stream leaves
        // it as it was.
        return ReadKitSettings(state, m_mirror);
    }
    tresult VST3_API setState(IBStream* state) override {
        if (!state) return kInvalidArgument;
        char magic[4];
        int32_t note = 0;
        if (!ReadAll(state, magic, 4) || std::memcmp(magic, kControllerMagic, 4) != 0 || !ReadAll(state, &note, 4))
            return kResultFalse;
        // Only the note is restored; the mirrored gain and block count keep their values.
        m_mirror.lastNote = note;
        return kResultOk;
    }
    tresult VST3_API getState(IBStream* state) override {
        if (!state) return kInvalidArgument;
        return WriteAll(state, kControllerMagic, 4) && WriteAll(state, &m_mirror.lastNote, 4) ? kResultOk
                                                                                                : kResultFalse;
    }
    int32 VST3_API getParameterCount() override { return m_parameters; }
    // Parameter ids equal their index; sizeof copies the title with its terminator.
    tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override {
        if (paramIndex < 0 || paramIndex >= m_parameters) return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = static_cast<ParamID>(paramIndex);
        const char16 title[] = u"Knob";
        std::memcpy(info.title, title, sizeof(title));
        std::memcpy(info.shortTitle, title, sizeof(title));
        info.defaultNormalizedValue = 0.5;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override {
        if (!string || id >= static_cast<ParamID>(m_parameters)) return kInvalidArgument;
        // Rounded to a whole percent, then two digits: 0.734 gives 73.4 + 0.5 = 73.9, cut to 73,
        // written "73".
        const int percent = static_cast<int>(valueNormalized * 100 + 0.5);
        string[0] = static_cast<char16>(u'0' + (percent / 10) % 10);
        string[1] = static_cast<char16>(u'0' + percent % 10);
        string[2] = 0;
        return kResultOk;
    }
    tresult VST3_API getParamValueByString(ParamID /*id*/, char16* /*string*/, ParamValue& /*value*/) override {
        return kNotImplemented;
    }
    ParamValue VST3_API normalizedParamToPlain(ParamID /*id*/, ParamValue valueNormalized) override {
        return valueNormalized;
    }
    ParamValue VST3_API plainParamToNormalized(ParamID /*id*/, ParamValue plainValue) override { return plainValue; }
    ParamValue VST3_API getParamNormalized(ParamID id) override {
        // Values are kept for ids 0 to 15 whatever m_parameters is; any other id reads as 0.
        return id < static_cast<ParamID>(kKeptValues) ? m_values[id] : 0;
    }
    tresult VST3_API setParamNormalized(ParamID id, ParamValue value) override {
        if (id >= static_cast<ParamID>(kKeptValues)) return kResultFalse;
        m_values[id] = value;
        return kResultOk;
    }
    // The reference is kept until it is replaced, terminate runs or the controller is destroyed.
    tresult VST3_API setComponentHandler(IComponentHandler* handler) override {
        SetHandler(handler);
        return kResultOk;
    }
    IPlugView* VST3_API createView(FIDString name) override {
        // A view only when the description has an editor and the name equals kEditorViewType.
        if (!m_description.editor || !name || std::strcmp(name, kEditorViewType) != 0) return nullptr;
        return NewKitEditorView(m_description.fault);
    }

    tresult VST3_API connect(IConnectionPoint* other) override {
        ++KitCounters().connects;
        if (!other) return kInvalidArgument;
        // As on the component: one peer, referenced until disconnect or destruction.
        if (m_peer) return kResultFalse;
        m_peer = other;
        m_peer->addRef();
        return kResultOk;
    }
    tresult VST3_API disconnect(IConnectionPoint* other) override {
        ++KitCounters().disconnects;
        if (!other || other != m_peer) return kInvalidArgument;
        m_peer->release();
        m_peer = nullptr;
        return kResultOk;
    }
    tresult VST3_API notify(IMessage* message) override {
        if (!message) return kInvalidArgument;
        const char* id = message->getMessageID();
        if (!id || std::strcmp(id, "parameters") != 0) return kResultFalse;
        IAttributeList* attributes = message->getAttributes();
        int64 count = 0;
        // Only a "parameters" message with a count from 0 to 100000 is taken; anything else leaves
        // the parameter count as it was.
        if (!attributes || attributes->getInt("count", count) != kResultOk || count < 0 || count > 100000)
            return kResultFalse;
        m_parameters = static_cast<int32>(count);
        ++KitCounters().messagesReceived;
        return kResultOk;
    }

private:
    // The new handler is referenced before the old one is released, so passing the handler already
    // held never lets it reach zero.
    void SetHandler(IComponentHandler* handler) {
        if (handler) handler->addRef();
        if (m_handler) m_handler->release();
        m_handler = handler;
    }

    const STestVst3Controller& m_description;
    CKitHostLink m_host;
    IConnectionPoint* m_peer = nullptr;
    IComponentHandler* m_handler = nullptr;
    int32 m_parameters = 0;
    ParamValue m_values[kKeptValues] = {};
    SKitSettings m_mirror;
};

}  // namespace

// Dereferences description.editController, so it must not be null; the cast names the
// IEditController base among the several FUnknown bases.
FUnknown* NewKitController(const STestVst3Class& description) {
    return static_cast<IEditController*>(new (std::nothrow) CController(*description.editController));
}
