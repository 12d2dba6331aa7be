// The demo on the desktop driver under the test X server, driven with real X input (xdotool):
// clicks, typing and mnemonics reach the controls, the caption drags the window, and what the X
// server shows matches the program's own capture. Skipped when no test X server runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/program.h"

namespace {

using ost::test::Program;

// Starts the demo program on a test X server, works it from outside with shell tools and compares
// what the program reports with what was done to it. SetUp leaves the program running, its main
// window found and idle, with the handle in dlg that the tests query through. A test sends input
// with Run, lets it arrive with Settle, and then reads state through Program. Positions come from
// the program's own rectangles, so the tests hold no fixed screen coordinates.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        const char* x = std::getenv("OST_TEST_X_DISPLAY");
        if (!x || !*x) GTEST_SKIP() << "no test X server (OST_TEST_X_DISPLAY unset)";
        display_ = x;
        p = Program::Start("demo", {}, {{"WIN_DISPLAY", "sdl"}, {"DISPLAY", display_}, {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_TRUE(p->connected()) << p->error();
        dlg = p->WaitWindow("USER Demo");
        ASSERT_NE(dlg, 0);
        ASSERT_TRUE(p->WaitIdle());
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no program was started and p is still
        // null.
        if (p) p->Stop();
    }
    std::string Run(const std::string& cmd) {
        // The prefix sets DISPLAY for this command alone. Standard error is merged into the result
        // because compare prints its metric there.
        std::string full = "DISPLAY=" + display_ + " " + cmd + " 2>&1";
        FILE* f = popen(full.c_str(), "r");
        if (!f) return "popen failed";
        std::string out;
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        // Output has been read to its end and pclose waits for the command to exit, so the next
        // step cannot overtake it.
        pclose(f);
        return out;
    }
    // Id 0 stands for the dialog itself, found by its handle in the window list; if it is not
    // there the result is an empty value.
    json::Value Rect(int id = 0) {
        if (!id) {
            json::Value all = p->Windows();
            for (auto& w : all.items())
                if (w.get("hwnd").as_int() == dlg) return w.get("rect");
            return {};
        }
        return p->Control(dlg, id).get("rect");
    }
    void Settle() {
        // X input reaches the program asynchronously; idle twice around a short pause.
        Run("sleep 0.3");
        // The pause has to come first: a program that has not yet received the input would already
        // count as idle.
        ASSERT_TRUE(p->WaitIdle());
    }
    static int X(const json::Value& r) { return static_cast<int>((r.get("left").as_int() + r.get("right").as_int()) / 2); }
    static int Y(const json::Value& r) { return static_cast<int>((r.get("top").as_int() + r.get("bottom").as_int()) / 2); }
    std::string display_;
    std::unique_ptr<Program> p;
    int dlg = 0;
};

TEST_F(Desktop, RealClicksKeysAndTypingReachTheControls) {
    json::Value edit = Rect(100);
    Run("xdotool mousemove " + std::to_string(X(edit)) + " " + std::to_string(Y(edit)) + " click 1");
    Settle();
    Run("xdotool type --delay 30 abc");
    Run("xdotool key alt+e");
    Settle();
    // No "e" was added, so Alt+E acted as a mnemonic and was not typed into the field that had the
    // focus.
    EXPECT_EQ(p->Control(dlg, 100).get("text").as_string(), "abc");
    EXPECT_TRUE(p->Control(dlg, 102).get("checked").as_bool());
    EXPECT_TRUE(p->Control(dlg, 102).get("focus").as_bool());
    Run("xdotool key Return");
    EXPECT_EQ(p->Wait(5000), 0);
}

TEST_F(Desktop, TheCaptionDragsTheWindow) {
    json::Value r = Rect();
    int x = static_cast<int>(r.get("left").as_int()) + 60, y = static_cast<int>(r.get("top").as_int()) + 10;
    Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
    Settle();
    // Press, move and release are settled one by one, so the program has handled the press before
    // the pointer moves by (40, 25).
    Run("xdotool mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 25));
    Settle();
    Run("xdotool mouseup 1");
    Settle();
    json::Value moved = Rect();
    EXPECT_EQ(moved.get("left").as_int(), r.get("left").as_int() + 40);
    EXPECT_EQ(moved.get("top").as_int(), r.get("top").as_int() + 25);
}

TEST_F(Desktop, TheScreenShowsWhatTheProgramDrew) {
    json::Value list = Rect(107);
    // Six pixels below the top edge falls in the first row, hence the expected selection 0.
    Run("xdotool mousemove " + std::to_string(X(list)) + " " + std::to_string(static_cast<int>(list.get("top").as_int()) + 6) +
        " click 1");
    Settle();
    EXPECT_EQ(p->Control(dlg, 107).get("cursel").as_int(), 0);
    json::Value r = Rect();
    int left = static_cast<int>(r.get("left").as_int()), top = static_cast<int>(r.get("top").as_int());
    int w = static_cast<int>(r.get("right").as_int()) - left, h = static_cast<int>(r.get("bottom").as_int()) - top;
    std::string ours = p->tempdir() + "/ours.png", screen = p->tempdir() + "/screen.png";
    ASSERT_TRUE(p->Capture(dlg, ours));
    // The crop is given as width x height + left + top, such as 300x200+20+30. The +repage drops
    // the offset that cropping leaves in the image, so both pictures start at their own origin.
    Run("import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(left) + "+" +
        std::to_string(top) + " +repage " + screen);
    // AE counts the pixels that differ, and null: discards the difference image.
    std::string diff = Run("compare -metric AE " + ours + " " + screen + " null:");
    EXPECT_EQ(std::atoi(diff.c_str()), 0) << "pixels that differ: " << diff;
}

}  // namespace
