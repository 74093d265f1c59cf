// Checks through the DLL itself: the setter's flags (and only the flags it
// knows), and an entry's check read back through the list getters, as a host
// in another language reads it.
#include <gtest/gtest.h>

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/c_api/heliodrum_scan.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/host/scan_folder.h"
#include "tests/support/png_picture.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

// A text the library handed out, freed.
std::string Take(char* text) {
    // Copies the text before freeing it. A null text becomes "(null)", so a missing text is
    // visible in a failure message.
    const std::string value = text ? text : "(null)";
    heliodrum_scan_free(text);
    return value;
}

TEST(CInterfaceCheck, TheSetterTakesTheFlagsItKnowsAndRefusesOthers) {
    EXPECT_LE(2, heliodrum_scan_version(nullptr)) << "checks came with interface version 2";
    heliodrum_scan_options* options = heliodrum_scan_options_create();
    ASSERT_NE(options, nullptr);
    // Each case pairs flags and a timeout with the result the setter must give. Unknown bits are
    // refused even when a known flag is set alongside them.
    const struct {
        uint32_t flags;
        uint32_t timeoutMs;
        int32_t result;
    } cases[] = {
        {0, 0, HELIODRUM_SCAN_OK},
        {HELIODRUM_SCAN_CHECK, 20000, HELIODRUM_SCAN_OK},
        {HELIODRUM_SCAN_CHECK | HELIODRUM_SCAN_RECHECK, 0, HELIODRUM_SCAN_OK},
        {HELIODRUM_SCAN_RECHECK, 0, HELIODRUM_SCAN_OK},
        {0x4, 0, HELIODRUM_SCAN_E_ARGUMENT},
        {HELIODRUM_SCAN_CHECK | 0x80000000u, 0, HELIODRUM_SCAN_E_ARGUMENT},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.result, heliodrum_scan_options_set_check(options, test.flags, test.timeoutMs)) << test.flags;
    // Null options are refused rather than dereferenced.
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_check(nullptr, HELIODRUM_SCAN_CHECK, 0));
    heliodrum_scan_options_destroy(options);
}

TEST(CInterfaceCheck, AScanWithChecksGivesEachCheckedEntryItsCheckThroughTheGetters) {
    // Three modules: two that scan ok, and bad_magic, which fails its scan and so is never
    // checked.
    CScanFolder folder;
    folder.Copy("plain_effect", L"plain_effect.dll");
    folder.Copy("bad_magic", L"bad_magic.dll");
    folder.Copy("check_well_behaved", L"check_well_behaved.dll");
    const heliodrum::SScanOptions paths = folder.Options();
    const std::string server = heliodrum::ToUtf8(ServerOfThisBuild());
    heliodrum_scan_options* options = heliodrum_scan_options_create();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_add_folder(options, heliodrum::ToUtf8(folder.Plugins()).c_str()));
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_list_path(options, heliodrum::ToUtf8(paths.listPath).c_str()));
    EXPECT_EQ(HELIODRUM_SCAN_OK,
              heliodrum_scan_options_set_dump_folder(options, heliodrum::ToUtf8(paths.dumpFolder).c_str()));
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_server(options, BuildArch().c_str(), server.c_str()));
    // One job, so the modules are scanned one after another.
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_jobs(options, 1));
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_timeout_ms(options, 60000));
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_check(options, HELIODRUM_SCAN_CHECK, 60000));
    // Turns on the editor check, which adds a picture and an editor size to the check of a module
    // that has an editor.
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_set_check_editor(options, 1, 60000));
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_check_editor(nullptr, 1, 0));
    heliodrum_scan* scan = nullptr;
    char* error = nullptr;
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_start(options, &scan, &error)) << Take(error);
    // The options are destroyed as soon as start returns, and the scan still finishes with exit
    // code 0.
    heliodrum_scan_options_destroy(options);
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_wait(scan, HELIODRUM_SCAN_WAIT_FOREVER));
    int32_t exitCode = -1;
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_result(scan, &exitCode, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, exitCode);
    heliodrum_scan_close(scan);

    heliodrum_list* list = nullptr;
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_open(heliodrum::ToUtf8(paths.listPath).c_str(), &list, &error))
        << Take(error);
    ASSERT_EQ(3u, heliodrum_list_count(list));
    for (uint32_t i = 0; i < 3; ++i) {
        char* text = nullptr;
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_path(list, i, &text));
        const std::string path = Take(text);
        // Every module but bad_magic scans ok and is checked.
        const bool plain = path.find("bad_magic.dll") == std::string::npos;
        // of the two that scan ok, only the check effect has an editor
        const bool editor = path.find("check_well_behaved.dll") != std::string::npos;
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_check_status(list, i, &text));
        const std::string status = Take(text);
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_check_json(list, i, &text));
        // Parsed without exceptions, so text that isn't JSON is reported as discarded and fails
        // the test. An unchecked entry gives JSON null.
        const nlohmann::json check = nlohmann::json::parse(Take(text), nullptr, false);
        ASSERT_FALSE(check.is_discarded());
        if (!plain) {
            EXPECT_EQ("", status) << "a module that failed its scan is not checked";
            EXPECT_TRUE(check.is_null());
            continue;
        }
        // The status getter and the status inside the check JSON must agree.
        EXPECT_EQ(status, check.value("status", "")) << check.dump();
        EXPECT_EQ("passed", status) << check.dump();
        EXPECT_EQ(editor, check.contains("picture")) << check.dump();
        if (editor) {
            EXPECT_EQ(nlohmann::json::array({400, 240}), check["editorSize"]);
            // The picture member is a path, and the file it names must start with the PNG
            // signature.
            EXPECT_TRUE(HasPngSignature(heliodrum::FromUtf8(check.value("picture", ""))));
        }
        char* json = nullptr;
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_json(list, i, &json));
        // The check getter gives the same value as the "check" member of the entry's full JSON.
        EXPECT_EQ(check, nlohmann::json::parse(Take(json))["check"]) << "the entry holds the same check";
    }
    char* text = nullptr;
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_check_json(list, 3, &text));
    // A refused call leaves the out text null, so the caller has nothing to free.
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_check_status(list, 0, nullptr));
    heliodrum_list_close(list);
}

}  // namespace
}  // namespace heliodrum_test
