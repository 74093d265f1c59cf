#pragma once
// What an ARA factory says of itself, read without the host's side of ARA:
// its id, the plug-in's name, vendor, information page and version, and the
// API generations it supports. Both companion formats hand out the same
// factory record (a VST3 ARA main factory class, a CLAP module's ARA
// factory); only the fields that lie inside the size the record claims are
// read.
#include <cstddef>
#include <cstdint>

#include "probe/browse/browse_record.h"

// The factory record's first members, as far as a host reads them without
// its side of ARA. ARA packs its records to one byte on x86 and x64 alike;
// these members fall on their natural places either way. The record goes on
// (document controllers, archive ids, content types) past what is read here.
#pragma pack(push, 1)
struct SAraFactoryHead {
    size_t structSize;
    int32_t lowestSupportedApiGeneration;
    int32_t highestSupportedApiGeneration;
    const char* factoryID;
    void (*initializeARAWithConfiguration)(const void* configuration);
    void (*uninitializeARA)();
    const char* plugInName;
    const char* manufacturerName;
    const char* informationURL;
    const char* version;
};
#pragma pack(pop)

// False, with `problem` in words, when `factory` is null or too small to say
// anything; `info.plugin` is left to the caller.
bool ReadAraFactory(const void* factory, CAraFactoryInfo& info, CWideString& problem);
