#pragma once
// What an ARA factory says of itself, read without the host's side of ARA:
// its id, the plug-in's name, vendor, information page and version, and the
// API generations it supports. Both companion formats hand out the same
// factory record (a VST3 ARA main factory class, a CLAP module's ARA
// factory); only the fields that lie inside the size the record claims are
// read.
#include "probe/browse/browse_record.h"

// False, with `problem` in words, when `factory` is null or too small to say
// anything; `info.plugin` is left to the caller.
bool ReadAraFactory(const void* factory, CAraFactoryInfo& info, CWideString& problem);
