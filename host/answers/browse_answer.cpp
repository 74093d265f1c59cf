/*
 * Reads the browse block that closes a report, one line per step through the CReportCursor
 * helpers: the preset count, the preset list, the ARA factory list, the compatibility line and the
 * problems list. Each item reader matches one line with a CReportLineReader and fails at the first
 * mismatch. Rules beyond the syntax set a problem text instead. The EBrowseOf value passed down
 * decides which preset kinds may appear and whether a compatibility text may.
 */
#include "host/answers/browse_answer.h"

#include <cstring>
#include <initializer_list>

#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;

// The most ARA factories, problems and plug-in ids of one preset a block
// holds; a server that sends more is not believed.
constexpr size_t kMostBrowseItems = 1000;

bool OneOf(const std::string& text, std::initializer_list<const char*> allowed) {
    for (const char* one : allowed)
        if (text == one) return true;
    return false;
}

// A value outside the enum falls through to the final false, so no kind fits it.
bool KindFits(EBrowseOf of, const std::string& kind) {
    switch (of) {
        case EBrowseOf::kVst2: return kind == kPresetKindProgram;
        case EBrowseOf::kVst3Module:
        case EBrowseOf::kVst3Class: return OneOf(kind, {kPresetKindProgramList, kPresetKindFile});
        case EBrowseOf::kClap: return kind == kPresetKindDiscovered;
    }
    return false;
}

// One factory per line, with its fields in this fixed order. Any mismatch fails without a problem
// text, and the two generations are not compared with each other.
bool AraFactory(CReportLineReader& reader, SAraFactory& factory) {
    return reader.Literal(kItemIndent) && reader.Literal(kAraPlugin) && reader.Text(factory.plugin) && reader.Literal(kAraFactoryId) &&
           reader.Text(factory.factoryId) && reader.Literal(kAraName) && reader.Text(factory.name) &&
           reader.Literal(kAraVendor) && reader.Text(factory.vendor) && reader.Literal(kAraVersion) &&
           reader.Text(factory.version) && reader.Literal(kAraUrl) && reader.Text(factory.url) &&
           reader.Literal(kAraGenerations) && reader.Unsigned(factory.lowestGeneration) &&
           reader.Literal(kAraGenerationSeparator) && reader.Unsigned(factory.highestGeneration) &&
           reader.Literal(kAraClose);
}

}  // namespace

bool CBrowseCursor::Preset(CReportLineReader& reader, EBrowseOf of, SPresetItem& item, std::string& problem) {
    if (!(reader.Literal(kItemIndent) && reader.Literal(kPresetName) && reader.Text(item.name) && reader.Literal(kPresetKind) &&
          reader.Text(item.kind)))
        return false;
    // The kind is checked as soon as it is read, before the rest of the line. A kind foreign to
    // this answer therefore gets a problem naming it rather than a plain syntax failure.
    if (!KindFits(of, item.kind)) {
        problem = "a preset of kind '" + item.kind + "' in this answer";
        return false;
    }
    if (!(reader.Literal(kPresetGroup) && reader.Text(item.group) && reader.Literal(kPresetLocation) &&
          reader.Text(item.location) && reader.Literal(kPresetLoadKey) && reader.Text(item.loadKey) &&
          reader.Literal(kPresetPlugins)))
        return false;
    // A close right after the label means an empty plug-in list. Otherwise texts follow, joined by
    // the separator, and the close must end them.
    if (!reader.Optional(kPresetClose)) {
        do {
            // The bound is tested before each read, so 1000 plug-ins pass and a 1001st fails.
            if (item.plugins.size() == kMostBrowseItems) {
                problem = "a preset names more than " + std::to_string(kMostBrowseItems) + " plug-ins";
                return false;
            }
            std::string plugin;
            if (!reader.Text(plugin)) return false;
            item.plugins.push_back(std::move(plugin));
        } while (reader.Optional(kPresetPluginSeparator));
        if (!reader.Literal(kPresetClose)) return false;
    }
    if (item.kind == kPresetKindProgram && !(item.group.empty() && item.location.empty() && item.loadKey.empty())) {
        problem = "a program with a group, location or load key";
        return false;
    }
    if (item.kind != kPresetKindDiscovered && !item.plugins.empty()) {
        problem = "a preset of kind '" + item.kind + "' that names plug-ins";
        return false;
    }
    return true;
}

bool CBrowseCursor::Compatibility(EBrowseOf of, SBrowseBlock& block) {
    return Line([&](CReportLineReader& reader, std::string& problem) {
        if (!(reader.Literal(kLabelCompatibility) && reader.Text(block.compatibilitySource) &&
              reader.Literal(kCompatibilityJson) && reader.Text(block.compatibilityJson) &&
              reader.Literal(kCompatibilityClose) && reader.End()))
            return false;
        const std::string& source = block.compatibilitySource;
        // Both empty is accepted in every answer. Otherwise the source must be set, the answer
        // must be a VST3 module's, and the source must be one of the two known ones. Whichever
        // rule fails first names the problem, and the problem alone then decides the result.
        if (source.empty() && block.compatibilityJson.empty()) return true;
        if (source.empty())
            problem = "a compatibility text without its source";
        else if (of != EBrowseOf::kVst3Module)
            problem = "a compatibility text in an answer other than a VST3 module's";
        else if (!OneOf(source, {kCompatibilityModuleInfo, kCompatibilityInterface}))
            problem = "unknown compatibility source '" + source + "'";
        return problem.empty();
    });
}

bool CBrowseCursor::BrowseBlock(EBrowseOf of, SBrowseBlock& block) {
    // The count line's index is kept so that a count found too low after the list has been read is
    // reported at that line, not where the cursor then stands.
    const size_t countLine = m_index;
    if (!Line([&](CReportLineReader& reader, std::string&) {
            return reader.Literal(kLabelPresetCount) && reader.Integer64(block.presetCount) && reader.Literal(",") &&
                   reader.End();
        }))
        return false;
    if (!ItemList(kPresetsOpen, kListClose, static_cast<size_t>(kMostPresetItems), block.presets,
                  [&](CReportLineReader& reader, SPresetItem& item, std::string& problem) {
                      return Preset(reader, of, item, problem);
                  }))
        return false;
    // the presets left out past the most items are counted; none are made up
    if (!block.presets.empty() && block.presetCount < static_cast<int64_t>(block.presets.size()))
        return FailAt(countLine, "a count below the " + std::to_string(block.presets.size()) + " presets listed");
    // The rest follows in a fixed order, and && stops at the first member that fails.
    return ItemList(kAraFactoriesOpen, kListClose, kMostBrowseItems, block.araFactories,
                    [](CReportLineReader& reader, SAraFactory& factory, std::string&) {
                        return AraFactory(reader, factory);
                    }) &&
           Compatibility(of, block) && TextList(kBrowseProblemsOpen, kListClose, kMostBrowseItems, block.problems);
}

}  // namespace heliodrum
