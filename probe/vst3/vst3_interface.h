#pragma once
// The VST 3 module interface as far as the scan server (and its test plug-ins)
// rely on it: the 16-byte ids, the result codes, the factory with its three
// generations of class records, the component with its buses, and the two host
// interfaces a component may ask its context for. Declared here from the
// published binary interface; no SDK header is involved.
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
// What IHostApplication::createInstance is asked for by plug-ins that message
// between their halves.
constexpr STuid kIMessageIid = MakeTuid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr STuid kIAttributeListIid = MakeTuid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

// Class categories (PClassInfo::category).
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
constexpr const char* kPluginCompatibilityClass = "Plugin Compatibility Class";

// Structure layout. Plug-ins are compiled with their structures packed to 8
// bytes on 32-bit Windows and 16 on 64-bit; every member below is at most 4
// bytes wide, so neither limit ever bites and the layout is the natural one on
// both. Restating the packing keeps it so in a tree built with another default.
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

#if defined(_WIN32)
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

class IBStream;  // only passed through (IComponent state)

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
