#pragma once
// The description of one VST 2 plug-in as far as its scan got: the probe fills
// it, the server's report sends it to the host.
#include <cstdint>

#include "toolkit/owned_vector.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/shared_text.h"
#include "toolkit/shell_info.h"

// category values the probe and the report rely on
constexpr int32_t kPlugCategUnknown = 0;
constexpr int32_t kPlugCategEffect = 1;
constexpr int32_t kPlugCategSynth = 2;
// a shell is the category whose report lists its sub-plug-ins
constexpr int32_t kPlugCategShell = pipe_protocol::kShellCategory;

using CShellList = CVector<CShellInfo*, SOwnedPtr, CShellInfo*>;

struct CPluginInfo {
    int32_t id = 0;
    CWideString name;
    CWideString vendor;
    CWideString product;
    CWideString version;
    CWideString error;  // absent when nothing failed
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    bool wantsMidi = false;
    bool sendsMidi = false;
    bool audio64 = false;
    bool synthEdit = false;
    int32_t category = -1;
    CShellList shells;  // sub-plug-ins in the order first named
};
