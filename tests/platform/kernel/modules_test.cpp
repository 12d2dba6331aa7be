// Loading real modules: search path, DOS names, use counts, exports, and files that are no module.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/resources.h"
#include "win/kernel.h"

namespace {

// Loads a real test module and uses the running program as a second one, checking handles, use
// counts, exports, strings and dialogs. A successful load gives a handle of 32 or more, while
// smaller values are error codes. Each LoadLibrary adds a use that one FreeLibrary takes back, and
// the last one unloads the module. The fixture's private directory stands in for the system
// directory in the failure cases, and WIN_SYSTEM_DIR is unset afterwards because the environment
// is shared by the tests.
class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ost-modules-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        // Done here rather than in the test, so it also happens when an ASSERT ends the test
        // early.
        unsetenv("WIN_SYSTEM_DIR");
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string dir_;
};

TEST_F(Modules, LoadsByDosNameWithUseCounts) {
    HINSTANCE h = LoadLibrary("testmod.dll");
    ASSERT_GE(h, 32) << "loader said: " << h;
    EXPECT_EQ(LoadLibrary("TESTMOD.DLL"), h);
    EXPECT_EQ(LoadLibrary("TestMod"), h) << "the extension defaults to .DLL";
    EXPECT_EQ(GetModuleUsage(h), 3);
    EXPECT_EQ(GetModuleHandle("testmod"), h);
    EXPECT_EQ(GetModuleHandle("TESTMOD.DLL"), h);

    auto usage = reinterpret_cast<int (*)()>(GetProcAddress(h, "TestUsage"));
    ASSERT_NE(usage, nullptr);
    // Still 3 after the two GetModuleHandle calls above: looking a module up does not count as a
    // use.
    EXPECT_EQ(usage(), 3) << "the module calls back into the same layer";
    auto alloc = reinterpret_cast<HGLOBAL (*)(DWORD)>(reinterpret_cast<void*>(GetProcAddress(h, "TestAllocate")));
    ASSERT_NE(alloc, nullptr);
    HGLOBAL g = alloc(123);
    // The block was allocated inside the module, yet its handle is valid here, so both sides share
    // one heap.
    EXPECT_EQ(GlobalSize(g), 123u);
    GlobalFree(g);
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "GlobalAlloc"), nullptr) << "only the module's own exports";

    char path[512];
    int n = GetModuleFileName(h, path, sizeof path);
    EXPECT_GT(n, 0);
    EXPECT_EQ(kernel::BaseName(path), "TESTMOD.DLL");

    char text[64];
    EXPECT_EQ(LoadString(h, 1, text, sizeof text), 15);
    EXPECT_STREQ(text, "from the module");
    auto t = kernel::LoadDialogTemplate(h, "setup");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Module dialog");
    EXPECT_FALSE(kernel::LoadDialogTemplate(h, "PrintFile")) << "the program's dialog is not the module's";

    FreeLibrary(h);
    FreeLibrary(h);
    // Three loads minus two frees leave one use, and the module stays loaded.
    EXPECT_EQ(GetModuleUsage(h), 1);
    FreeLibrary(h);
    EXPECT_EQ(GetModuleHandle("TESTMOD"), 0);
    // The old handle must not reach exports once the last use is gone.
    EXPECT_EQ(GetProcAddress(h, "TestUsage"), nullptr);
    HINSTANCE again = LoadLibrary("TESTMOD.DLL");
    EXPECT_GE(again, 32);
    FreeLibrary(again);
}

TEST_F(Modules, TheProgramIsAModule) {
    HINSTANCE self = kernel::MainInstance();
    EXPECT_GE(self, 32);
    EXPECT_EQ(GetModuleHandle("KERNEL_RESOURCES_TEST"), self);
    EXPECT_EQ(GetModuleHandle(nullptr), self);
    char path[512];
    GetModuleFileName(self, path, sizeof path);
    EXPECT_EQ(kernel::BaseName(path), "kernel_resources_test");
    FreeLibrary(self);  // never unloads the program
    EXPECT_EQ(GetModuleHandle("kernel_resources_test"), self);
    // Its exports are found by name too (the program exports its symbols).
    EXPECT_NE(GetProcAddress(self, "ost_resource_table"), nullptr);
}

TEST_F(Modules, Failures) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // LoadLibrary looks at it.
    std::ofstream(dir_ + "/NOTES.DLL") << "plain text, not a module\n";
    // The literal is split because E is a hex digit: in one piece, the escape would swallow it.
    std::ofstream(dir_ + "/CUT.DRV") << "\x7f" "ELF truncated";
    setenv("WIN_SYSTEM_DIR", dir_.c_str(), 1);
    struct Case {
        const char* name;
        HINSTANCE code;
    } cases[] = {
        {"notes.dll", 11}, {"CUT.DRV", 11}, {"missing.drv", 2}, {"", 2}, {nullptr, 2},
        {"../bin/TESTMOD.DLL", 2}, {"sub\\TESTMOD.DLL", 2},  // a path is refused
    };
    // The null name is replaced in the message, since streaming a null char pointer is undefined.
    for (const auto& c : cases) EXPECT_EQ(LoadLibrary(c.name), c.code) << (c.name ? c.name : "(null)");
    EXPECT_EQ(GetModuleHandle("NOTES"), 0);
    EXPECT_EQ(LoadLibrary("TESTMOD.DLL"), 2) << "WIN_SYSTEM_DIR replaces the system directory";
}

}  // namespace
