// A VST3 bundle's moduleinfo.json: read despite its JSON5 liberties, and
// compared with what the module itself says.
#include <gtest/gtest.h>

#include <string>

#include "host/list/module_info.h"

namespace heliodrum_test {
namespace {

using Json = nlohmann::json;

const char kModuleInfo[] = R"({
  // written by the plug-in's build
  "Name": "Test Delay",
  "Version": "1.0.0",
  "Factory Info": {"Vendor": "Heliodrum", "URL": "https://example.org/a//b", "E-Mail": "", "Flags": 16, },
  /* the classes,
     one audio class and its controller */
  "Classes": [
    {"CID": "0123456789abcdef0123456789ABCDEF", "Category": "Audio Module Class", "Name": "Delay, \"quoted\"",
     "Vendor": "", "Version": "1.0.0", "SDKVersion": "VST 3.7.9", "Sub Categories": ["Fx", "Delay", ],
     "Class Flags": 1, "Cardinality": 2147483647, "Snapshots": [], },
    {"CID": "FEDCBA9876543210FEDCBA9876543210", "Category": "Component Controller Class", "Name": "Delay Controller",
     "Vendor": "Other", "Version": "1.0.0", "SDKVersion": "VST 3.7.9", "Sub Categories": [], "Class Flags": 0,
     "Cardinality": 2147483647, },
  ],
})";

Json ReadInfo() {
    Json info;
    std::string problem;
    EXPECT_TRUE(heliodrum::ParseModuleInfoText(kModuleInfo, info, problem)) << problem;
    return info;
}

TEST(ModuleInfo, CommentsAndTrailingCommasAreReadAndStringsLeftAlone) {
    const Json info = ReadInfo();
    EXPECT_EQ("https://example.org/a//b", info["Factory Info"]["URL"]) << "// inside a text is no comment";
    const Json classes = heliodrum::ModuleInfoClasses(info);
    ASSERT_EQ(2u, classes.size());
    EXPECT_EQ("0123456789ABCDEF0123456789ABCDEF", classes[0]["id"]) << "ids compare in upper case";
    EXPECT_EQ("Delay, \"quoted\"", classes[0]["name"]);
    EXPECT_EQ("Heliodrum", classes[0]["vendor"]) << "an empty vendor is the factory's";
    EXPECT_EQ(Json({"Fx", "Delay"}), classes[0]["subCategories"]);
    EXPECT_EQ("Other", classes[1]["vendor"]);

    Json broken;
    std::string problem;
    EXPECT_FALSE(heliodrum::ParseModuleInfoText("{\"Name\": ", broken, problem));
    EXPECT_FALSE(problem.empty());
}

TEST(ModuleInfo, EveryDifferenceFromTheModuleIsNamed) {
    const Json info = ReadInfo();
    Json report = {{"classes", heliodrum::ModuleInfoClasses(info)}};
    EXPECT_TRUE(heliodrum::ModuleInfoMismatches(info, report).empty()) << "a file that agrees";

    report["classes"][0]["name"] = "Delay Pro";
    report["classes"][0]["subCategories"] = {"Fx"};
    report["classes"][1]["id"] = "00000000000000000000000000000001";
    const std::vector<std::string> mismatches = heliodrum::ModuleInfoMismatches(info, report);
    ASSERT_EQ(4u, mismatches.size());
    EXPECT_NE(std::string::npos, mismatches[0].find("name \"Delay, \\\"quoted\\\"\"")) << mismatches[0];
    EXPECT_NE(std::string::npos, mismatches[0].find("\"Delay Pro\"")) << mismatches[0];
    EXPECT_NE(std::string::npos, mismatches[1].find("subCategories")) << mismatches[1];
    EXPECT_NE(std::string::npos, mismatches[2].find("FEDCBA9876543210FEDCBA9876543210")) << mismatches[2];
    EXPECT_NE(std::string::npos, mismatches[2].find("does not have")) << mismatches[2];
    EXPECT_NE(std::string::npos, mismatches[3].find("00000000000000000000000000000001")) << mismatches[3];
    EXPECT_NE(std::string::npos, mismatches[3].find("does not list")) << mismatches[3];
}

}  // namespace
}  // namespace heliodrum_test
