#pragma once
// Every text of the pipe protocol between a host and a scan server, defined
// once for both ends: the server writes with these and the host's parser reads
// with the same constants, so the two cannot drift apart.
//
// Requests (host to server), one UTF-8 line each:
//   <module path>                    examine the module
//   <module path>><sub-plug-in id>   examine one sub-plug-in of a module the
//                                    previous request kept loaded
// Answers (server to host): tagged lines "<tag>:<message>\n", the report as
// result lines, then the prompt, the only untagged line.
#include <cstdint>

namespace pipe_protocol {

// The prompt that asks for the next request.
constexpr char kPrompt[] = "ready:\n";
// The prompt as a line, its line feed removed.
constexpr char kPromptLine[] = "ready:";

// Line tags; a colon follows each.
constexpr char kTagInfo[] = "info";
constexpr char kTagWarning[] = "warn";
constexpr char kTagError[] = "error";
constexpr char kTagResult[] = ">";
constexpr char kTagSeparator = ':';

// Separates a request's module path from the sub-plug-in id it asks for. A
// path cannot hold this character, so the first one found is the separator.
constexpr char kSubIdSeparator = '>';
// A VST 2 id on the pipe: eight upper-case hexadecimal digits.
constexpr int32_t kVst2IdDigits = 8;

// The report, as result lines (each line below follows the result tag). Every
// member line is its label, the value and a comma; the labels carry the
// alignment blanks hosts have always seen.
constexpr char kReportOpen[] = "{";
constexpr char kReportClose[] = "}";
constexpr char kLabelId[] = "  \"id\":        ";
constexpr char kLabelName[] = "  \"name\":      ";
constexpr char kLabelVendor[] = "  \"vendor\":    ";
constexpr char kLabelProduct[] = "  \"product\":   ";
constexpr char kLabelVersion[] = "  \"version\":   ";
constexpr char kLabelError[] = "  \"error\":     ";
constexpr char kLabelNumInputs[] = "  \"numInputs\": ";
constexpr char kLabelNumOutputs[] = "  \"numOutputs\":";
constexpr char kLabelWantsMidi[] = "  \"wantsMidi\":  ";
constexpr char kLabelSendsMidi[] = "  \"sendsMidi\": ";
constexpr char kLabelPlatform[] = "  \"platform\":  ";
constexpr char kLabelAudio64[] = "  \"audio64\":   ";
constexpr char kLabelCategory[] = "  \"category\":  ";
constexpr char kLabelSynthEdit[] = "  \"synthEdit\": ";
// A shell's sub-plug-ins: one line each, "<indent>"<id>": "<name>",".
constexpr char kShellsOpen[] = "  \"shells\": {";
constexpr char kShellIndent[] = "        ";
constexpr char kShellsClose[] = "  },";
// The VST 2 category whose report carries the shells block.
constexpr int32_t kShellCategory = 10;

}  // namespace pipe_protocol
