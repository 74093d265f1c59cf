#pragma once
// The browse block: the last members of every VST3 and CLAP report and of a
// VST 2 report asked with pipe_protocol::kPresetsPrefix, which say what a
// host's plug-in browser shows beside the plug-in itself: its presets, its
// ARA factories, the plug-ins it replaces, and what the server could not read
// of these. One reader for every format, exact about every line in the syntax
// toolkit/pipe_protocol.h gives, as the reports' other readers are.
#include <cstdint>
#include <string>
#include <vector>

#include "host/answers/report_line_reader.h"

namespace heliodrum {

struct SPresetItem {
    std::string name;
    std::string kind;  // pipe_protocol::kPresetKind...
    std::string group;
    std::string location;
    std::string loadKey;
    // The CLAP plug-in ids a discovered preset is for (other ABIs' ids as
    // "<abi>:<id>"); empty for every other kind.
    std::vector<std::string> plugins;
};

struct SAraFactory {
    // Whose factory it is: for VST3 the ARA main factory class's name (which
    // an ARA plug-in gives its audio class too), for CLAP the plug-in id.
    std::string plugin;
    std::string factoryId;
    std::string name;
    std::string vendor;
    std::string version;
    std::string url;
    uint32_t lowestGeneration = 0;  // 0 when the factory's struct does not reach them
    uint32_t highestGeneration = 0;
};

struct SBrowseBlock {
    // Every preset the server found: a VST 2 plug-in's numPrograms as it
    // claims it (which may be below zero), else at least the items listed.
    int64_t presetCount = 0;
    std::vector<SPresetItem> presets;  // at most pipe_protocol::kMostPresetItems
    std::vector<SAraFactory> araFactories;
    // A VST3 module's "Compatibility": where it came from
    // (kCompatibilityModuleInfo, kCompatibilityInterface) and the text as it
    // stands; both empty elsewhere.
    std::string compatibilitySource;
    std::string compatibilityJson;
    std::vector<std::string> problems;
};

// The answer a block ends: it decides which preset kinds it may list (VST 2:
// programs; VST3: program-list programs and files; CLAP: discovered presets)
// and whether it may carry a compatibility text (a VST3 module answer only).
enum class EBrowseOf { kVst2, kVst3Module, kVst3Class, kClap };

// A report reader whose report ends with the block.
class CBrowseCursor : public CReportCursor {
public:
    using CReportCursor::CReportCursor;

protected:
    // Reads the block's lines at the cursor. Beyond its syntax: the count is
    // never below the items listed (a negative VST 2 count lists none), a
    // program has no group, location or load key, only a discovered preset
    // names plug-ins, and an empty source has an empty text.
    bool BrowseBlock(EBrowseOf of, SBrowseBlock& block);

private:
    bool Preset(CReportLineReader& reader, EBrowseOf of, SPresetItem& item, std::string& problem);
    bool Compatibility(EBrowseOf of, SBrowseBlock& block);
};

}  // namespace heliodrum
