// The View window on the test X server: what the screen shows of it is what the Print Manager
// drew, the page as poppler draws it, before and after the page is turned. Skipped when no test X
// server runs.
#include <chrono>
#include <thread>

#include "tests/platform/programs/printman/viewfixture.h"

namespace e2e {
namespace {

class ViewOnDesktop : public View {
protected:
    void SetUp() override
    {
        const char* x = std::getenv("OST_TEST_X_DISPLAY");
        if (!x || !*x)
            GTEST_SKIP() << "no test X server (OST_TEST_X_DISPLAY unset)";
        display = x;
        View::SetUp();
    }

    // Pixels in which the X server's picture of the window differs from the program's capture of
    // it, once the screen has caught up (up to two seconds); -1 when either cannot be had.
    long ScreenDiff(int hwnd)
    {
        std::string ours = (dir / "ours.png").string(), screen = (dir / "screen.png").string();
        long diff = -1;
        for (int attempt = 0; attempt < 20 && diff != 0; attempt++) {
            if (attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Picture capture, shot;
            if (!pm->Capture(hwnd, ours) || !looktest::ReadPng(ours, capture))
                return -1;
            e2e::Run("DISPLAY=" + display + " import -window root " + screen + " 2>&1");
            if (!looktest::ReadPng(screen, shot))
                return -1;
            json::Value rc = RectOf(hwnd);
            int left = int(rc.get("left").as_int()), top = int(rc.get("top").as_int());
            if (left < 0 || top < 0 || left + capture.width > shot.width || top + capture.height > shot.height)
                return -1;
            diff = 0;
            for (int y = 0; y < capture.height; y++)
                for (int x = 0; x < capture.width; x++)
                    diff += capture.At(x, y) != shot.At(left + x, top + y);
        }
        return diff;
    }

    std::string display;
};

TEST_F(ViewOnDesktop, TheScreenShowsThePagesAsDrawn)
{
    std::vector<fs::path> docs = PrintOn("PDF Printer,PDF,PDF:", "onscreen.txt", 150);
    ASSERT_EQ(docs.size(), 1u);
    std::string of = " of " + std::to_string(PagesIn(docs[0]));
    ASSERT_NO_FATAL_FAILURE(OpenPrintManager({{"WIN_DISPLAY", "sdl"}, {"DISPLAY", display}}));
    Select(0);
    int view = ViewSelected("View - onscreen.txt");
    ASSERT_NE(view, 0);
    ASSERT_TRUE(WaitPage(view, "Page 1" + of));
    ExpectShows(view, docs[0], 1);
    EXPECT_EQ(ScreenDiff(view), 0) << "the screen does not show what was drawn";
    EXPECT_TRUE(pm->Key("pgdn"));
    ASSERT_TRUE(WaitPage(view, "Page 2" + of));
    ExpectShows(view, docs[0], 2);
    EXPECT_EQ(ScreenDiff(view), 0) << "the screen does not show what was drawn";
    EXPECT_TRUE(pm->Key("esc"));
    EXPECT_TRUE(pm->Click(pmdlg, kCancel));
    EXPECT_EQ(pm->Wait(), 0);
}

}  // namespace
}  // namespace e2e
