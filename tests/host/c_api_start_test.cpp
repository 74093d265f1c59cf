// heliodrum_scan_start through the DLL itself: a scan's relative paths are
// the working folder's of the moment the host starts it. A host may change
// its working folder (a file dialog does) as soon as the call returns, while
// the scan's own thread is only getting under way.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>

#include "host/c_api/heliodrum_scan.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The process's working folder, put back however the test ends.
class CWorkingFolderKept {
public:
    CWorkingFolderKept() {
        wchar_t folder[MAX_PATH * 4];
        const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, folder);
        m_folder.assign(folder, length < MAX_PATH * 4 ? length : 0);
    }
    ~CWorkingFolderKept() {
        if (!m_folder.empty()) SetCurrentDirectoryW(m_folder.c_str());
    }
    CWorkingFolderKept(const CWorkingFolderKept&) = delete;
    CWorkingFolderKept& operator=(const CWorkingFolderKept&) = delete;

private:
    std::wstring m_folder;
};

TEST(CInterfaceStart, RelativePathsAreTheWorkingFolderAtTheStart) {
    const CScratchFolder scratch(L"relative-paths");
    const std::wstring started = scratch.Path() + L"\\started", later = scratch.Path() + L"\\later";
    ASSERT_TRUE(CreateDirectoryW(started.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((started + L"\\plugins").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(later.c_str(), nullptr));
    // a module no server can read: listed without any server starting
    const HANDLE file = CreateFileW((started + L"\\plugins\\not_a_module.dll").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "text", 4, &written, nullptr);
    CloseHandle(file);

    const CWorkingFolderKept kept;
    ASSERT_TRUE(SetCurrentDirectoryW(started.c_str()));
    heliodrum_scan_options* options = heliodrum_scan_options_create();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(heliodrum_scan_options_add_folder(options, "plugins"), HELIODRUM_SCAN_OK);
    EXPECT_EQ(heliodrum_scan_options_set_list_path(options, "list.json"), HELIODRUM_SCAN_OK);
    EXPECT_EQ(heliodrum_scan_options_set_report_path(options, "report.html"), HELIODRUM_SCAN_OK);
    heliodrum_scan* scan = nullptr;
    char* error = nullptr;
    const int32_t startResult = heliodrum_scan_start(options, &scan, &error);
    // at once, as a host's next call would
    SetCurrentDirectoryW(later.c_str());
    heliodrum_scan_options_destroy(options);
    ASSERT_EQ(startResult, HELIODRUM_SCAN_OK) << (error ? error : "");

    // generous: nothing to scan, but the machine may be busy
    EXPECT_EQ(heliodrum_scan_wait(scan, 300000), HELIODRUM_SCAN_OK);
    int32_t exitCode = -1, listSaved = -1;
    EXPECT_EQ(heliodrum_scan_result(scan, &exitCode, &listSaved, nullptr, nullptr), HELIODRUM_SCAN_OK);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(listSaved, 1);
    heliodrum_scan_close(scan);

    EXPECT_TRUE(Exists(started + L"\\report.html"));
    EXPECT_FALSE(Exists(later + L"\\list.json"));
    EXPECT_FALSE(Exists(later + L"\\report.html"));
    heliodrum_list* list = nullptr;
    ASSERT_EQ(heliodrum_list_open(heliodrum::ToUtf8(started + L"\\list.json").c_str(), &list, &error),
              HELIODRUM_SCAN_OK)
        << (error ? error : "");
    // the module in the folder named, found from where the scan started
    ASSERT_EQ(heliodrum_list_count(list), 1u);
    char* path = nullptr;
    EXPECT_EQ(heliodrum_list_entry_path(list, 0, &path), HELIODRUM_SCAN_OK);
    EXPECT_EQ(path ? std::string(path) : std::string(), heliodrum::ToUtf8(started + L"\\plugins\\not_a_module.dll"));
    heliodrum_scan_free(path);
    heliodrum_list_close(list);
}

}  // namespace
}  // namespace heliodrum_test

namespace heliodrum_test {
namespace {

// Texts cross the interface as UTF-8: one that is not would name another
// folder or file than the host meant, so every function that takes one
// refuses it.
TEST(CInterfaceTexts, TextsThatAreNotUtf8AreRefused) {
    heliodrum_scan_options* options = heliodrum_scan_options_create();
    ASSERT_NE(options, nullptr);
    for (const char* bad : {"\xff\xfe\x80", "C:\\plug-ins\\\xc0\xaf", "cut \xe2\x80", "\xed\xa0\x80 surrogate"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_add_folder(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_list_path(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_dump_folder(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_report_path(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_server(options, "x64", bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_wine_prefix(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_options_set_linux_drives(options, bad));
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_scan_check_server(bad, "x64", nullptr));
        heliodrum_list* list = nullptr;
        EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_open(bad, &list, nullptr));
        EXPECT_EQ(nullptr, list);
    }
    // and what is UTF-8, whatever its script, is taken
    EXPECT_EQ(HELIODRUM_SCAN_OK, heliodrum_scan_options_add_folder(options, "C:\\Plug-ins \xe6\x97\xa5\xe6\x9c\xac"));
    heliodrum_scan_options_destroy(options);
}

}  // namespace
}  // namespace heliodrum_test
