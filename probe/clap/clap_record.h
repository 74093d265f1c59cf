#pragma once
// What one CLAP request found, as far as it got: the module's entry version,
// the descriptors of its plug-ins (all of them for a module request, the one
// asked for in a plug-in request) and that plug-in's ports. The probe fills it,
// the server's report sends it to the host. Texts are the plug-in's UTF-8
// turned to UTF-16; a text the plug-in left null stays absent.
#include <cstdint>

#include "probe/browse/browse_record.h"
#include "probe/clap/clap_interface.h"
#include "toolkit/owned_vector.h"
#include "toolkit/shared_text.h"

// CVector copies its elements into raw memory, so texts travel as owned
// pointers, like every other non-trivial element.
using CClapTextList = CVector<CWideString*, SOwnedPtr, CWideString*>;

struct CClapDescriptor {
    CWideString id;
    CWideString name;
    CWideString vendor;
    CWideString url;
    CWideString manualUrl;
    CWideString supportUrl;
    CWideString version;
    CWideString description;
    CClapTextList features;
};

struct CClapAudioPort {
    bool isInput = false;
    clap_id id = CLAP_INVALID_ID;
    CWideString name;
    uint32_t channelCount = 0;
    uint32_t flags = 0;
    CWideString portType;
    clap_id inPlacePair = CLAP_INVALID_ID;
};

struct CClapNotePort {
    bool isInput = false;
    clap_id id = CLAP_INVALID_ID;
    CWideString name;
    uint32_t supportedDialects = 0;
    uint32_t preferredDialect = 0;
};

using CClapDescriptorList = CVector<CClapDescriptor*, SOwnedPtr, CClapDescriptor*>;
using CClapAudioPortList = CVector<CClapAudioPort*, SOwnedPtr, CClapAudioPort*>;
using CClapNotePortList = CVector<CClapNotePort*, SOwnedPtr, CClapNotePort*>;

struct CClapRecord {
    // A plug-in request: its report carries the port lists, even when the
    // request failed before any port was read.
    bool pluginRequest = false;
    // clap_entry was found; `version` is the version it claims.
    bool hasEntry = false;
    clap_version version = {0, 0, 0};
    CWideString error;  // absent when nothing failed
    CClapDescriptorList plugins;
    CClapAudioPortList audioPorts;  // inputs first, then outputs, each in the plug-in's order
    CClapNotePortList notePorts;    // the same
    // A module request's presets (its preset-discovery factory's) and ARA
    // factories.
    CBrowseRecord browse;
};
