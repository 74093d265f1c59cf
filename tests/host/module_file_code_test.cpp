// Return addresses told from the module files on disk, on this test's own
// executable as a dump would list it.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/crashes/module_file_code.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {
namespace {

int g_data = 1;

// Where the call into it returns to: just past a call instruction.
__attribute__((noinline)) uint64_t ReturnAddressOfThisCall() {
    return reinterpret_cast<uintptr_t>(__builtin_return_address(0));
}

TEST(ModuleFileCode, OnlyAnAddressJustPastACallInTheCodeIsAReturnAddress) {
    wchar_t path[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, path, MAX_PATH));
    const uint64_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    SMinidump dump;
    dump.modules = {{base, 0x10000000, ToUtf8(path)}, {0x7F0000000000, 0x10000, "C:\\no\\such\\module.dll"}};
    const IsReturnAddress isReturn = ReturnAddressCheckFromFiles(dump);

    const uint64_t returnAddress = ReturnAddressOfThisCall();
    EXPECT_TRUE(isReturn(returnAddress));
    EXPECT_FALSE(isReturn(returnAddress - 1)) << "inside the call instruction";
    EXPECT_FALSE(isReturn(reinterpret_cast<uintptr_t>(&g_data))) << "a data section";
    EXPECT_FALSE(isReturn(base + 0x10)) << "the headers";
    EXPECT_TRUE(isReturn(0x7F0000000100)) << "a module whose file cannot be read: nothing tells against it";
    EXPECT_FALSE(isReturn(0x100)) << "outside every module";
}

}  // namespace
}  // namespace heliodrum
