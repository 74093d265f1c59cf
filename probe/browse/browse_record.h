#pragma once
// What a host's plug-in browser shows beside the plug-in itself, as one
// request found it: the presets a user picks from, the ARA factories a module
// brings, the text that says which older plug-ins a VST3 module replaces, and
// what was wrong with any of it, in words. Every format's probe fills one; the
// server's report sends it as the browse block (toolkit/pipe_protocol.h).
//
// Everything here came from a plug-in or a file it installed: texts are held
// as they were read (turned to UTF-16), counts are bounded where they are
// kept, and the report escapes every text.
#include <cstdint>

#include "toolkit/owned_vector.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/shared_text.h"

using CBrowseTextList = CVector<CWideString*, SOwnedPtr, CWideString*>;

// One preset as the report's item names it; `kind` is one of pipe_protocol's
// kPresetKind texts.
struct CPresetItem {
    const char* kind = pipe_protocol::kPresetKindProgram;
    CWideString name;
    CWideString group;
    CWideString location;
    CWideString loadKey;
    CBrowseTextList plugins;  // CLAP plug-in ids a discovered preset declared
};

// What an ARA factory says of itself; texts it leaves out stay absent.
struct CAraFactoryInfo {
    CWideString plugin;  // the VST3 class name or CLAP plug-in id it belongs to
    CWideString factoryId;
    CWideString name;
    CWideString vendor;
    CWideString version;
    CWideString url;
    int32_t lowestGeneration = 0;
    int32_t highestGeneration = 0;
};

using CPresetItemList = CVector<CPresetItem*, SOwnedPtr, CPresetItem*>;
using CAraFactoryList = CVector<CAraFactoryInfo*, SOwnedPtr, CAraFactoryInfo*>;

class CBrowseRecord {
public:
    // Problems beyond this many are counted in the last one: a plug-in that
    // gets everything wrong must not flood its report.
    static constexpr int32_t kMostProblems = 64;

    // Counts a preset and keeps it while fewer than kMostPresetItems are kept;
    // takes `item` either way.
    void AddPreset(CPresetItem* item);
    // Counts presets that are not kept (a VST 2 plug-in's programs past the
    // ones whose names were read).
    void CountPresets(int64_t count) { m_presetCount += count; }
    void AddAraFactory(CAraFactoryInfo* factory);
    void AddProblem(const CWideString& problem);
    void SetCompatibility(const char* source, const CWideString& text) {
        m_compatibilitySource = source;
        m_compatibilityText = text;
    }

    int64_t PresetCount() const { return m_presetCount; }
    const CPresetItemList& Presets() const { return m_presets; }
    const CAraFactoryList& AraFactories() const { return m_araFactories; }
    const char* CompatibilitySource() const { return m_compatibilitySource; }
    const CWideString& CompatibilityText() const { return m_compatibilityText; }
    const CBrowseTextList& Problems() const { return m_problems; }
    int32_t ProblemsLeftOut() const { return m_problemsLeftOut; }

private:
    int64_t m_presetCount = 0;
    CPresetItemList m_presets;
    CAraFactoryList m_araFactories;
    const char* m_compatibilitySource = "";
    CWideString m_compatibilityText;
    CBrowseTextList m_problems;
    int32_t m_problemsLeftOut = 0;
};
