#pragma once
// The VST 3 module interface as far as the scan server (and its test plug-ins)
// rely on it: the 16-byte ids, the result codes, the factory with its three
// generations of class records, the component with its buses, the host
// interfaces a component may ask its context for, and what a check runs: the
// audio processor with its process data, events and parameter changes, the
// edit controller, the connection between the two halves with its messages,
// the state stream, and the editor's view with the host's frame around it.
// Declared here from the published binary interface; no SDK header is
// involved.
//
// The interfaces are COM-style: an object is a pointer to a table of function
// pointers, and every class below only fixes the order of that table. So none of
// them may gain a virtual destructor, a data member or a reordered method.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every interface method and GetPluginFactory use the callee-pops convention on
// 32-bit Windows, as COM does; x64 has a single convention.
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vst3 {

using int32 = int32_t;
using uint32 = uint32_t;
using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
// 16 bytes in the layout of a Windows GUID (see STuid). Passed to methods as a
// plain pointer to the first byte.
using TUID = char[16];
// What createInstance takes for its two ids: pointers to 16 id bytes, despite
// the name not texts.
using FIDString = const char8*;
using String128 = char16[128];

// Result codes. On Windows they are the matching COM HRESULTs: success is 0,
// S_FALSE is the "no" answer of yes/no questions.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);      // E_NOINTERFACE
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);  // E_INVALIDARG
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);   // E_NOTIMPL
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);    // E_FAIL
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);   // E_UNEXPECTED
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);      // E_OUTOFMEMORY

// An id as a value. Ids are written down as four 32-bit words; on Windows the
// bytes follow the GUID layout: the first word little-endian (Data1), the
// second as two little-endian 16-bit halves, high half first (Data2, Data3),
// and the last two words byte by byte from the most significant (Data4).
struct STuid {
    char bytes[16];
};

constexpr STuid MakeTuid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    return STuid{{
        static_cast<char>(l1 & 0xFF), static_cast<char>((l1 >> 8) & 0xFF),
        static_cast<char>((l1 >> 16) & 0xFF), static_cast<char>((l1 >> 24) & 0xFF),
        static_cast<char>((l2 >> 16) & 0xFF), static_cast<char>((l2 >> 24) & 0xFF),
        static_cast<char>(l2 & 0xFF), static_cast<char>((l2 >> 8) & 0xFF),
        static_cast<char>((l3 >> 24) & 0xFF), static_cast<char>((l3 >> 16) & 0xFF),
        static_cast<char>((l3 >> 8) & 0xFF), static_cast<char>(l3 & 0xFF),
        static_cast<char>((l4 >> 24) & 0xFF), static_cast<char>((l4 >> 16) & 0xFF),
        static_cast<char>((l4 >> 8) & 0xFF), static_cast<char>(l4 & 0xFF),
    }};
}

// Whether a 16-byte id handed over by the other side is `id`; a null pointer is
// no id at all.
inline bool IsTuid(const char* candidate, const STuid& id) {
    return candidate && std::memcmp(candidate, id.bytes, sizeof(id.bytes)) == 0;
}

inline void CopyTuid(char* out, const STuid& id) { std::memcpy(out, id.bytes, sizeof(id.bytes)); }

inline STuid TuidFrom(const char* bytes) {
    STuid id{};
    std::memcpy(id.bytes, bytes, sizeof(id.bytes));
    return id;
}

// Interface ids.
constexpr STuid kFUnknownIid = MakeTuid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);  // = IUnknown
constexpr STuid kIPluginBaseIid = MakeTuid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr STuid kIPluginFactoryIid = MakeTuid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr STuid kIPluginFactory2Iid = MakeTuid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr STuid kIPluginFactory3Iid = MakeTuid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr STuid kIComponentIid = MakeTuid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr STuid kIAudioProcessorIid = MakeTuid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr STuid kIEditControllerIid = MakeTuid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr STuid kIConnectionPointIid = MakeTuid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr STuid kIComponentHandlerIid = MakeTuid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr STuid kIHostApplicationIid = MakeTuid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr STuid kIPlugInterfaceSupportIid = MakeTuid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
constexpr STuid kIBStreamIid = MakeTuid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr STuid kISizeableStreamIid = MakeTuid(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
constexpr STuid kIEventListIid = MakeTuid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr STuid kIParameterChangesIid = MakeTuid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr STuid kIParamValueQueueIid = MakeTuid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr STuid kIPlugViewIid = MakeTuid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr STuid kIPlugFrameIid = MakeTuid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
// What IHostApplication::createInstance is asked for by plug-ins that message
// between their halves.
constexpr STuid kIMessageIid = MakeTuid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr STuid kIAttributeListIid = MakeTuid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
// What a host's browser asks of a module beside its plug-ins: program lists
// (an edit controller's), the classes an ARA plug-in and a compatibility
// list come as.
constexpr STuid kIUnitInfoIid = MakeTuid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr STuid kIPluginCompatibilityIid = MakeTuid(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
constexpr STuid kAraIMainFactoryIid = MakeTuid(0xDB2A1669, 0xFAFD42A5, 0xA82F864F, 0x7B6872EA);

// Class categories (PClassInfo::category).
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
constexpr const char* kPluginCompatibilityClass = "Plugin Compatibility Class";
constexpr const char* kAraMainFactoryClass = "ARA Main Factory Class";

// Structure layout. Plug-ins are compiled with their structures packed to 8
// bytes on 32-bit Windows and 16 on 64-bit; no member below is wider than 8
// bytes, so neither limit ever bites and the layout is the natural one of the
// Windows ABI on both (where doubles and 64-bit integers align to 8 on x86 too).
// Restating the packing keeps it so in a tree built with another default.
#if defined(_WIN32)
#if defined(_M_IX86) || defined(__i386__)
#pragma pack(push, 8)
#else
#pragma pack(push, 16)
#endif
#endif

struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,       // classes may differ from one load to the next
        kLicenseCheck = 1 << 1,             // no longer honoured by hosts
        kComponentNonDiscardable = 1 << 3,  // keep the module loaded until the process ends
        kUnicode = 1 << 4,                  // class texts are meant to be read as unicode
    };
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;
    static constexpr int32 kNameSize = 64;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    static constexpr int32 kManyInstances = 0x7FFFFFFF;  // the usual cardinality
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// PClassInfo::kManyInstances etc. apply; the extra texts are UTF-8.
struct PClassInfo2 {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;                        // ComponentFlags for audio classes
    char8 subCategories[kSubCategoriesSize];  // '|'-separated, e.g. "Fx|Delay"
    char8 vendor[kVendorSize];                // empty: the factory's vendor
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// PClassInfo2 with the human-readable texts in UTF-16; category and
// subcategories stay 8-bit.
struct PClassInfoW {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

// PClassInfo2/PClassInfoW::classFlags of an audio class.
enum ComponentFlags : uint32 {
    kDistributable = 1 << 0,        // processor and controller may run apart
    kSimpleModeSupported = 1 << 1,  // usable in a simple (1:1) I/O mode
};

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    enum BusFlags : uint32 {
        kDefaultActive = 1 << 0,     // the host is expected to activate it
        kIsControlVoltage = 1 << 1,  // audio-rate control data, not sound
    };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;  // for an event bus: the MIDI channels it serves
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// Processing. Here the 8-byte members (doubles, 64-bit integers) make the
// packing matter: both architectures align them to 8, so the layouts differ
// only where a pointer is involved.
using int64 = int64_t;
using uint64 = uint64_t;
using int16 = int16_t;
using uint16 = uint16_t;
using uint8 = uint8_t;
using ParamID = uint32;
using ParamValue = double;  // normalised, 0 to 1
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
// One bit per speaker (L 1, R 2, ..., M 1 << 19); the channel count is the
// number of bits set.
using SpeakerArrangement = uint64;
constexpr SpeakerArrangement kSpeakerArrEmpty = 0;
constexpr SpeakerArrangement kSpeakerArrMono = 1ull << 19;
constexpr SpeakerArrangement kSpeakerArrStereo = 3;

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

// getTailSamples: no tail, or one that never ends.
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup {
    int32 processMode;         // ProcessModes
    int32 symbolicSampleSize;  // SymbolicSampleSizes
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// One bus's channels for one process call.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // bit n: channel n is silent
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// Where the song is at the block's first frame; `state` says which members
// hold something.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    uint32 state;
    SampleRate sampleRate;          // always valid
    TSamples projectTimeSamples;    // always valid
    int64 systemTime;               // nanoseconds
    TSamples continousTimeSamples;  // without loops (the published spelling)
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;  // where the current bar began
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;  // quarter notes per minute
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// The members of Event's union.
struct NoteOnEvent {
    int16 channel;
    int16 pitch;  // 0 to 127
    float tuning;  // cents
    float velocity;  // 0 to 1
    int32 length;  // frames; 0: unknown
    int32 noteId;  // -1: none
};

struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent {
    uint32 size;
    uint32 type;
    const uint8* bytes;
};

struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct NoteExpressionValueEvent {
    uint32 typeId;
    int32 noteId;
    double value;
};

struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const char16* text;
};

struct ChordEvent {
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const char16* text;
};

struct ScaleEvent {
    int16 root;
    int16 mask;
    uint16 textLen;
    const char16* text;
};

struct LegacyMIDICCOutEvent {
    uint8 controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

struct Event {
    enum EventFlags : uint16 { kIsLive = 1 << 0 };
    enum EventTypes : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };

    int32 busIndex;     // of the event buses of its direction
    int32 sampleOffset;  // within the block
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;  // EventTypes: which member of the union
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IParameterChanges;
class IEventList;

// Everything one process call gets.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;   // audio input buses, all of them
    int32 numOutputs;  // audio output buses, all of them
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct ParameterInfo {
    enum ParameterFlags : int32 {
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// What IEditController::createView is asked for.
constexpr const char* kEditorViewType = "editor";
// The platform type of a view embedded in a Win32 window: IPlugView's
// isPlatformTypeSupported and attached take it, attached with an HWND.
constexpr const char* kPlatformTypeHwnd = "HWND";

#if defined(_WIN32)
// IUnitInfo's records.
struct UnitInfo {
    int32 id;
    int32 parentUnitId;
    String128 name;
    int32 programListId;  // -1: none
};

struct ProgramListInfo {
    int32 id;
    String128 name;
    int32 programCount;
};

#pragma pack(pop)
#endif

// No member is pointer-sized, so both architectures share one layout.
static_assert(sizeof(STuid) == 16, "id layout");
static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, url) == 64, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, email) == 320, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, flags) == 448, "PFactoryInfo layout");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");
static_assert(offsetof(PClassInfo, cardinality) == 16, "PClassInfo layout");
static_assert(offsetof(PClassInfo, category) == 20, "PClassInfo layout");
static_assert(offsetof(PClassInfo, name) == 52, "PClassInfo layout");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, classFlags) == 116, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, subCategories) == 120, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, vendor) == 248, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, version) == 312, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, sdkVersion) == 376, "PClassInfo2 layout");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, name) == 52, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, classFlags) == 180, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, subCategories) == 184, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, vendor) == 312, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, version) == 440, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, sdkVersion) == 568, "PClassInfoW layout");
static_assert(sizeof(BusInfo) == 276, "BusInfo layout");
static_assert(offsetof(BusInfo, channelCount) == 8, "BusInfo layout");
static_assert(offsetof(BusInfo, name) == 12, "BusInfo layout");
static_assert(offsetof(BusInfo, busType) == 268, "BusInfo layout");
static_assert(offsetof(BusInfo, flags) == 272, "BusInfo layout");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo layout");

// From here on a pointer member moves what follows it on x86.
constexpr bool kPointers64 = sizeof(void*) == 8;
static_assert(sizeof(ProcessSetup) == 24, "ProcessSetup layout");
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8, "ProcessSetup layout");
static_assert(offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup layout");
static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers layout");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8, "AudioBusBuffers layout");
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16, "AudioBusBuffers layout");
static_assert(sizeof(ProcessContext) == 112, "ProcessContext layout");
static_assert(offsetof(ProcessContext, sampleRate) == 8, "ProcessContext layout");
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16, "ProcessContext layout");
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32, "ProcessContext layout");
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40, "ProcessContext layout");
static_assert(offsetof(ProcessContext, barPositionMusic) == 48, "ProcessContext layout");
static_assert(offsetof(ProcessContext, tempo) == 72, "ProcessContext layout");
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80, "ProcessContext layout");
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84, "ProcessContext layout");
static_assert(offsetof(ProcessContext, chord) == 88, "ProcessContext layout");
static_assert(offsetof(ProcessContext, frameRate) == 96, "ProcessContext layout");
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104, "ProcessContext layout");
static_assert(sizeof(NoteOnEvent) == 20, "NoteOnEvent layout");
static_assert(offsetof(NoteOnEvent, velocity) == 8, "NoteOnEvent layout");
static_assert(offsetof(NoteOnEvent, noteId) == 16, "NoteOnEvent layout");
static_assert(sizeof(NoteOffEvent) == 16, "NoteOffEvent layout");
static_assert(offsetof(NoteOffEvent, velocity) == 4, "NoteOffEvent layout");
static_assert(offsetof(NoteOffEvent, tuning) == 12, "NoteOffEvent layout");
static_assert(sizeof(NoteExpressionTextEvent) == (kPointers64 ? 24 : 16), "NoteExpressionTextEvent layout");
// the union begins at 24 (it holds a double) and is 24 bytes on both
static_assert(sizeof(Event) == 48, "Event layout");
static_assert(offsetof(Event, ppqPosition) == 8, "Event layout");
static_assert(offsetof(Event, flags) == 16, "Event layout");
static_assert(offsetof(Event, type) == 18, "Event layout");
static_assert(offsetof(Event, noteOn) == 24, "Event layout");
static_assert(sizeof(ProcessData) == (kPointers64 ? 80 : 48), "ProcessData layout");
static_assert(offsetof(ProcessData, numOutputs) == 16, "ProcessData layout");
static_assert(offsetof(ProcessData, inputs) == (kPointers64 ? 24 : 20), "ProcessData layout");
static_assert(offsetof(ProcessData, inputParameterChanges) == (kPointers64 ? 40 : 28), "ProcessData layout");
static_assert(offsetof(ProcessData, inputEvents) == (kPointers64 ? 56 : 36), "ProcessData layout");
static_assert(offsetof(ProcessData, processContext) == (kPointers64 ? 72 : 44), "ProcessData layout");
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, stepCount) == 772, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, flags) == 788, "ParameterInfo layout");
static_assert(sizeof(ViewRect) == 16, "ViewRect layout");

// Interfaces, methods in table order. Results are tresult unless said.

class FUnknown {
public:
    // On success stores an added reference in *obj; otherwise stores null and
    // answers kNoInterface.
    virtual tresult VST3_API queryInterface(const TUID iid, void** obj) = 0;
    // Both answer the new count.
    virtual uint32 VST3_API addRef() = 0;
    virtual uint32 VST3_API release() = 0;
};

// A stream of bytes a host hands over for a plug-in's state: written by
// getState, read by setState.
class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // Both may do less than asked; the count done goes to the optional last
    // argument.
    virtual tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // The new position goes to the optional result.
    virtual tresult VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult VST3_API tell(int64* pos) = 0;
};

// A stream that knows its size (asked by plug-ins that read a state whole).
class ISizeableStream : public FUnknown {
public:
    virtual tresult VST3_API getStreamSize(int64& size) = 0;
    virtual tresult VST3_API setStreamSize(int64 size) = 0;
};

class IPluginBase : public FUnknown {
public:
    // context: the host's object (IHostApplication and friends), valid until
    // terminate unless the plug-in adds a reference of its own.
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // cid and iid point at 16 id bytes; *obj receives the new object with one
    // reference, as the interface iid.
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    // The host's object for the factory to use (it may ask it for
    // IHostApplication); kept with a reference of the factory's own.
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

class IComponent : public IPluginBase {
public:
    // kResultTrue with the id of the class to create as the edit controller.
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_API setIoMode(IoMode mode) = 0;
    // A count, not a tresult.
    virtual int32 VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

// Events of one process call, in the order of their sampleOffset.
class IEventList : public FUnknown {
public:
    // A count, not a tresult.
    virtual int32 VST3_API getEventCount() = 0;
    virtual tresult VST3_API getEvent(int32 index, Event& e) = 0;
    virtual tresult VST3_API addEvent(Event& e) = 0;
};

// The changes of one parameter within one process call.
class IParamValueQueue : public FUnknown {
public:
    // Not tresults: the id, the count.
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32 VST3_API getPointCount() = 0;
    virtual tresult VST3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

// The parameters that change within one process call, a queue each.
class IParameterChanges : public FUnknown {
public:
    virtual int32 VST3_API getParameterCount() = 0;
    // Null for an index out of range.
    virtual IParamValueQueue* VST3_API getParameterData(int32 index) = 0;
    // The queue for `id` (made when new), its index in `index`; null when refused.
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32& index) = 0;
};

// The processing half of a component (asked of the component itself).
class IAudioProcessor : public FUnknown {
public:
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // In frames, not tresults.
    virtual uint32 VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    virtual tresult VST3_API process(ProcessData& data) = 0;
    virtual uint32 VST3_API getTailSamples() = 0;
};

class IPlugFrame;

// An editor. A host asks whether it takes the platform, gives it its frame,
// asks its size, sizes its window so and attaches the view to it; to close,
// it calls removed, takes its frame back and releases the view. The rects are
// in pixels of the parent window's client area.
class IPlugView : public FUnknown {
public:
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

// The host's side of an editor (IPlugView::setFrame): a view asks through it
// for another size; the host sizes its window and then calls the view's
// onSize with the size it gave.
class IPlugFrame : public FUnknown {
public:
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The host's side of an edit controller: edits and restart requests.
class IComponentHandler : public FUnknown {
public:
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32 flags) = 0;
};

// The parameters and editor of a plug-in: the component itself in a single-
// component plug-in, else an object of the class getControllerClassId names.
class IEditController : public IPluginBase {
public:
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
    // A count, not a tresult.
    virtual int32 VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) = 0;
    // Values, not tresults.
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    // Null when it has none of that type; the view comes with one reference.
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

class IAttributeList;

// A message between a component and its controller, made by the host.
class IMessage : public FUnknown {
public:
    virtual FIDString VST3_API getMessageID() = 0;
    virtual void VST3_API setMessageID(FIDString id) = 0;
    // Borrowed: the message keeps it.
    virtual IAttributeList* VST3_API getAttributes() = 0;
};

// Named values of a message. Ids are terminated 8-bit texts.
class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;
    virtual tresult VST3_API setInt(AttrID id, int64 value) = 0;
    virtual tresult VST3_API getInt(AttrID id, int64& value) = 0;
    virtual tresult VST3_API setFloat(AttrID id, double value) = 0;
    virtual tresult VST3_API getFloat(AttrID id, double& value) = 0;
    // A terminated UTF-16 text; getString writes at most sizeInBytes bytes.
    virtual tresult VST3_API setString(AttrID id, const char16* string) = 0;
    virtual tresult VST3_API getString(AttrID id, char16* string, uint32 sizeInBytes) = 0;
    virtual tresult VST3_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Borrowed bytes, valid while the list keeps them.
    virtual tresult VST3_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

// How a component and its controller talk: the host connects each to the
// other (or to a proxy), and each sends the other messages through notify.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult VST3_API connect(IConnectionPoint* other) = 0;
    virtual tresult VST3_API disconnect(IConnectionPoint* other) = 0;
    virtual tresult VST3_API notify(IMessage* message) = 0;
};

// An edit controller's units and program lists.
class IUnitInfo : public FUnknown {
public:
    virtual int32 VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult VST3_API getProgramName(int32 listId, int32 programIndex, String128 name) = 0;
    // The rest of the interface, declared for its table's layout only.
    virtual tresult VST3_API getProgramInfo(int32 listId, int32 programIndex, FIDString attributeId,
                                            String128 attributeValue) = 0;
    virtual tresult VST3_API hasProgramPitchNames(int32 listId, int32 programIndex) = 0;
    virtual tresult VST3_API getProgramPitchName(int32 listId, int32 programIndex, int16_t midiPitch,
                                                 String128 name) = 0;
    virtual int32 VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(int32 unitId) = 0;
    virtual tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          int32& unitId) = 0;
    virtual tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// A class of category kPluginCompatibilityClass: writes the module's
// compatibility list, a UTF-8 JSON array, into the stream.
class IPluginCompatibility : public FUnknown {
public:
    virtual tresult VST3_API getCompatibilityJSON(IBStream* stream) = 0;
};

// A class of category kAraMainFactoryClass: hands out the ARA factory
// (probe/browse/ara_factory.h), valid while the object lives.
class IAraMainFactory : public FUnknown {
public:
    virtual const void* VST3_API getFactory() = 0;
};

// Offered by the host context.
class IHostApplication : public FUnknown {
public:
    // Writes the host's name, terminated, into the 128 characters.
    virtual tresult VST3_API getName(String128 name) = 0;
    // Creates a host-side object (a message, an attribute list) of class cid.
    virtual tresult VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Offered by the host context: which plug-in interfaces the host would use.
class IPlugInterfaceSupport : public FUnknown {
public:
    // kResultTrue or kResultFalse.
    virtual tresult VST3_API isPlugInterfaceSupported(const TUID iid) = 0;
};

// The module's exports.
// "GetPluginFactory": the factory with one reference for the caller, or null.
using GetFactoryProc = IPluginFactory*(VST3_API*)();
// "InitDll" (before anything else) and "ExitDll" (before unloading), both
// optional on Windows; false from InitDll means the module must not be used.
// Exported with the C convention; neither takes arguments, so caller and callee
// agree under either convention.
using InitModuleProc = bool (*)();
using ExitModuleProc = bool (*)();

}  // namespace vst3
