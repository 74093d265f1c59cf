#pragma once
// What one VST3 request found, as far as it got: the factory's information,
// its classes (every one for a module request, the one asked for in a class
// request) and, for a class request, the component's controller id and buses.
// The probe fills it, the server's report sends it to the host. Texts are the
// plug-in's, turned to UTF-16 and never read past the array they came in.
#include <cstdint>

#include "probe/browse/browse_record.h"
#include "probe/vst3/class_id.h"
#include "toolkit/owned_vector.h"
#include "toolkit/shared_text.h"

struct CVst3Class {
    char id[kClassIdTextLength + 1] = {};  // upper-case digits (FormatClassId)
    CWideString category;
    CWideString name;
    int32_t cardinality = 0;
    uint32_t classFlags = 0;
    CWideString subCategories;  // as the plug-in wrote them, '|'-separated
    CWideString vendor;         // the factory's when the class names none
    CWideString version;
    CWideString sdkVersion;
};

// The values are the plug-in's own, unknown enumeration values included: the
// report names the known ones and writes the others as numbers.
struct CVst3Bus {
    int32_t mediaType = 0;
    int32_t direction = 0;
    int32_t channelCount = 0;
    CWideString name;
    int32_t busType = 0;
    uint32_t flags = 0;
};

using CVst3ClassList = CVector<CVst3Class*, SOwnedPtr, CVst3Class*>;
using CVst3BusList = CVector<CVst3Bus*, SOwnedPtr, CVst3Bus*>;

struct CVst3Record {
    // A class request: its report carries the controller and the buses, even
    // when the request failed before they were read.
    bool classRequest = false;
    CWideString error;  // absent when nothing failed
    CWideString vendor;
    CWideString url;
    CWideString email;
    uint32_t factoryFlags = 0;
    CVst3ClassList classes;  // in the factory's order, each id once
    CWideString controller;  // 32 digits, or empty when the component names none
    CVst3BusList buses;      // audio inputs, audio outputs, event inputs, event outputs
    // A module request's ARA factories and compatibility text, a class
    // request's presets.
    CBrowseRecord browse;
};
