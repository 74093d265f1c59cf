#pragma once
// The .vstpreset files a VST3 class's users find in its preset folders:
// "VST3 Presets\<vendor>\<plug-in>" under the user's documents, the user's
// application data and the machine's program data, with their subfolders.
// A file belongs to the class when its header names the class's id; files of
// the vendor's other classes are passed over, and files that cannot be read as
// presets are problems in words.
#include "probe/browse/browse_record.h"
#include "toolkit/shared_text.h"

// The header every .vstpreset file begins with: "VST3", a version, the class
// id as 32 ASCII digits, and where the chunk list lies.
constexpr int32_t kVstPresetHeaderBytes = 48;

// What one file's first bytes say; `classId` receives the 32 digits.
enum class EVstPresetHeader { kPreset, kTruncated, kNotAPreset, kNoClass };
EVstPresetHeader ReadVstPresetHeader(const unsigned char* bytes, int32_t size, int64_t fileSize,
                                     char (&classId)[33]);

// Adds the presets of class `classId` (32 digits, either case) of `vendor`'s
// plug-in `name` from every preset folder there is.
void FindVstPresetFiles(const CWideString& vendor, const CWideString& name, const char* classId,
                        CBrowseRecord& record);
