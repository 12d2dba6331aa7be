// The program's dialogs as drawn, against reference pictures kept in tests/data/look/ (looked at
// when they were made). OST_UPDATE_REFERENCES=1 writes new references instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/system/look/picture.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using ost::test::Program;

using looktest::Picture;

// Compares a capture with its reference; on a difference the capture is kept beside the build.
void ExpectLooksLike(const std::string& capture, const std::string& name) {
    // OST_TEST_DATA must be set, because a path cannot be built from a null pointer.
    fs::path ref = fs::path(std::getenv("OST_TEST_DATA")) / "look" / (name + ".png");
    // Only the variable's presence counts, so even "0" or an empty value replaces the reference,
    // and nothing is compared.
    if (std::getenv("OST_UPDATE_REFERENCES")) {
        fs::copy_file(capture, ref, fs::copy_options::overwrite_existing);
        return;
    }
    Picture got, want;
    // A failed ASSERT here leaves only this helper; the calling test goes on to its next window.
    ASSERT_TRUE(looktest::ReadPng(capture, got)) << capture;
    ASSERT_TRUE(looktest::ReadPng(ref.string(), want)) << ref;
    // Equal sizes must be settled first, since the loop below indexes both pictures by the
    // capture's length.
    ASSERT_EQ(got.width, want.width) << name;
    ASSERT_EQ(got.height, want.height) << name;
    size_t differ = 0;
    // Steps through three bytes per pixel, so a pixel counts once however many channels differ: 6
    // bytes are two pixels, at i = 0 and 3.
    for (size_t i = 0; i < got.rgb.size(); i += 3)
        differ += got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] || got.rgb[i + 2] != want.rgb[i + 2];
    if (differ) fs::copy_file(capture, fs::current_path() / (name + ".actual.png"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(differ, 0u) << name << ": pixels differ from " << ref << "; the capture is kept as " << name
                          << ".actual.png";
}

TEST(Screens, MainDialogAndAboutBoxLookAsTheirReferences) {
    auto app = Program::Start("win", {"ostrel", "letter.txt"}, {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(app->connected()) << app->error();
    int dlg = app->WaitWindow("Print File");
    ASSERT_NE(dlg, 0);
    // Capturing before the program is idle could catch a half-drawn window.
    ASSERT_TRUE(app->WaitIdle());
    std::string shot = app->tempdir() + "/main.png";
    ASSERT_TRUE(app->Capture(dlg, shot));
    ExpectLooksLike(shot, "maindlg");

    ASSERT_TRUE(app->Click(dlg, 5081));
    int about = app->WaitWindow("About Corvane's Print File");
    ASSERT_NE(about, 0);
    ASSERT_TRUE(app->WaitIdle());
    shot = app->tempdir() + "/about.png";
    ASSERT_TRUE(app->Capture(about, shot));
    ExpectLooksLike(shot, "aboutbox");
    // The About box is dismissed before the main dialog gets its own click on 2, after which the
    // program must end.
    ASSERT_TRUE(app->Click(about, 2));
    ASSERT_TRUE(app->WaitIdle());
    ASSERT_TRUE(app->Click(dlg, 2));
    EXPECT_EQ(app->Wait(10000), 0);
}

}  // namespace
