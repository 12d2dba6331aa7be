// The platform's drawing around the program's own look, on the real program: only the window on top
// has an active caption and frame, the shrunk button faces keep their black strokes, and list boxes
// hold whole entries with a scroll bar only when needed. Headless, and on the test X server where the
// screen must show what the capture holds.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/system/e2e/ostrel.h"
#include "tests/system/look/picture.h"

namespace e2e {
namespace {

using looktest::Picture;
using looktest::ReadPng;

constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF, kBlack = 0x000000;

struct Box {
    int left, top, right, bottom;
};
Box BoxOf(const json::Value& rc)
{
    return {int(rc.get("left").as_int()), int(rc.get("top").as_int()), int(rc.get("right").as_int()),
            int(rc.get("bottom").as_int())};
}

class PlatformLook : public Ostrel, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam() == "sdl") {
            const char* x = std::getenv("OST_TEST_X_DISPLAY");
            if (!x || !*x)
                GTEST_SKIP() << "no test X server (OST_TEST_X_DISPLAY unset)";
            display_ = x;
        }
        Ostrel::SetUp();
    }

    void Start(const std::vector<std::string>& args, Program::Env more = {})
    {
        if (!display_.empty()) {
            more.push_back({"WIN_DISPLAY", "sdl"});
            more.push_back({"DISPLAY", display_});
        }
        ASSERT_NO_FATAL_FAILURE(Launch(args, more));
    }

    // The window as the program drew it; on the desktop, also what the X server shows of it where
    // no other window of the program covers it. During a print job the program is never idle and
    // goes on drawing (the progress texts), presenting from its abort procedure: there the capture
    // and the screen are taken again until they agree, for a few seconds at most.
    Picture Shot(int hwnd, bool printing = false)
    {
        Picture p;
        std::string path = app->tempdir() + "/shot" + std::to_string(shots_++) + ".png";
        for (int round = 0;; ++round) {
            // A window that has just appeared during a print job may not have drawn its frame yet.
            for (int tries = 0; tries < 200; tries++) {
                EXPECT_TRUE(app->Capture(hwnd, path));
                EXPECT_TRUE(ReadPng(path, p)) << path;
                if (p.width > 0 && p.At(0, p.height / 2) == kBlack)
                    break;
                e2e::Run("sleep 0.02");
            }
            if (display_.empty() || p.width == 0)
                return p;
            e2e::Run("sleep 0.3");  // the desktop presents when the program waits
            if (!printing)
                app->WaitIdle();
            int differ = ScreenDiffers(hwnd, p, path);
            if (differ == 0)
                return p;
            if (!printing || round == 10) {
                ADD_FAILURE() << differ << " pixels of the screen differ from the capture " << path;
                return p;
            }
        }
    }

    // Pixels of the window's part of the X server's picture, where no other window of the program
    // covers it, that differ from the capture p (-1 when the grab failed).
    int ScreenDiffers(int hwnd, const Picture& p, const std::string& path)
    {
        // Windows above it cover it; the caret is on the screen but not in the capture.
        std::vector<Box> above;
        json::Value controls = app->Controls(hwnd);
        for (auto& c : controls.items())
            if (c.get("focus").as_bool() && (c.get("class").as_string() == "edit" ||
                                             c.get("class").as_string() == "combobox"))
                above.push_back(BoxOf(c.get("rect")));
        Box me{};
        json::Value all = app->Windows();
        for (auto& w : all.items()) {
            if (w.get("hwnd").as_int() == hwnd) {
                me = BoxOf(w.get("rect"));
                break;
            }
            if (w.get("visible").as_bool())
                above.push_back(BoxOf(w.get("rect")));
        }
        std::string screen = path + ".screen.png";
        e2e::Run("DISPLAY=" + display_ + " import -window root -crop " + std::to_string(p.width) + "x" +
            std::to_string(p.height) + "+" + std::to_string(me.left) + "+" + std::to_string(me.top) + " +repage " +
            screen);
        Picture s;
        EXPECT_TRUE(ReadPng(screen, s)) << screen;
        if (s.width != p.width || s.height != p.height) {
            ADD_FAILURE() << "screen grab of " << p.width << "x" << p.height << " came out " << s.width << "x"
                          << s.height;
            return -1;
        }
        int differ = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                int sx = me.left + x, sy = me.top + y;
                bool covered = false;
                for (const Box& b : above)
                    covered |= sx >= b.left && sx < b.right && sy >= b.top && sy < b.bottom;
                differ += !covered && p.At(x, y) != s.At(x, y);
            }
        return differ;
    }

    int ActiveWindow()
    {
        json::Value all = app->Windows();
        for (auto& w : all.items())
            if (w.get("active").as_bool())
                return int(w.get("hwnd").as_int());
        return 0;
    }

    // The caption and the modal frame in the active or the inactive colours (of the default
    // scheme: navy with white text, white with black text).
    void ExpectCaption(int hwnd, bool active, const std::string& what, bool printing = false)
    {
        SCOPED_TRACE(what + (active ? ": active" : ": inactive"));
        Picture p = Shot(hwnd, printing);
        ASSERT_GT(p.width, 60);
        uint32_t back = active ? kNavy : kWhite, text = active ? kWhite : kBlack;
        EXPECT_EQ(p.At(24, 6), back) << "caption";
        EXPECT_EQ(p.At(1, p.height / 2), back) << "frame";
        EXPECT_EQ(p.At(p.width - 3, p.height / 2), back) << "frame";
        // Between the system-menu and minimise boxes: the title's ink, and none of the active
        // caption's navy on an inactive one.
        int ink = 0, navy = 0;
        for (int y = 5; y < 22; ++y)
            for (int x = 23; x < p.width - 23; ++x) {
                ink += p.At(x, y) == text;
                navy += p.At(x, y) == kNavy;
            }
        EXPECT_GT(ink, 30);
        EXPECT_EQ(active ? 0 : navy, 0);
    }

    std::string display_;
    int shots_ = 0;
};

TEST_P(PlatformLook, OnlyTheWindowOnTopLooksActive)
{
    // Long enough (50 slow pages) that it runs until Abort, however long the shots take.
    std::string lines;
    for (int i = 1; i <= 2400; i++)
        lines += "line " + std::to_string(i) + "\n";
    std::string file = WriteText("job.txt", lines);
    std::string profile = Profile(Out(), "Recorder,RECORD,REC:");
    profile.insert(profile.find("[PrinterPorts]"), "Recorder=RECORD,REC:\n");
    WriteProfile(profile);
    ASSERT_NO_FATAL_FAILURE(
        Start({file}, {{"OST_RECORD_SCRIPT", "pause=500"}, {"OST_SPOOL_DIR", (dir / "spool").string()}}));
    ExpectCaption(dlg, true, "main dialog alone");

    // Options, and a message box over it.
    app->Click(dlg, 8018);
    int options = app->WaitWindow("Print File Options");
    ASSERT_NE(options, 0);
    app->WaitIdle();
    ExpectCaption(options, true, "Options");
    ExpectCaption(dlg, false, "main dialog under Options");
    app->Key("alt+l");
    app->Type("8");
    app->Click(options, 1);
    int box = 0;
    for (int tries = 0; tries < 100 && (box == 0 || box == options); tries++) {
        app->WaitIdle();
        box = ActiveWindow();
    }
    ASSERT_NE(box, options) << "no message box";
    ASSERT_NE(box, dlg);
    ExpectCaption(box, true, "message box");
    ExpectCaption(options, false, "Options under the message box");
    ExpectCaption(dlg, false, "main dialog under the message box");
    app->Key("enter");
    app->WaitIdle();
    ExpectCaption(options, true, "Options again");
    app->Key("esc");
    app->WaitIdle();
    ASSERT_EQ(app->FindWindowByTitle("Print File Options"), 0);
    ExpectCaption(dlg, true, "main dialog after Options");

    app->Click(dlg, 5081);
    int about = app->WaitWindow("About Corvane's Print File");
    ASSERT_NE(about, 0);
    app->WaitIdle();
    ExpectCaption(about, true, "About");
    ExpectCaption(dlg, false, "main dialog under About");
    app->Click(about, 2);
    app->WaitIdle();
    ExpectCaption(dlg, true, "main dialog after About");

    // The progress dialog, of a slow printer.
    ASSERT_EQ(Text(8047), "Recorder");
    app->Click(dlg, 1);
    int progress = app->WaitWindow("Print File in Progress");
    ASSERT_NE(progress, 0);
    ExpectCaption(progress, true, "progress dialog", true);
    ExpectCaption(dlg, false, "main dialog under the progress dialog", true);
    app->Click(progress, 3);
    std::vector<json::Value> events;
    AnswerBoxes(events);
    for (int tries = 0; tries < 100 && app->FindWindowByTitle("Print File in Progress"); tries++)
        app->WaitIdle();
    ExpectCaption(dlg, true, "main dialog after printing");
}

// Source pixel i of sn stretched over dn lands on the destination pixel whose span holds its centre.
int Land(int i, int dn, int sn) { return int((2LL * i + 1) * dn / (2LL * sn)); }

TEST_P(PlatformLook, ShrunkButtonFacesKeepEveryBlackStroke)
{
    ASSERT_NO_FATAL_FAILURE(Start({WriteText("a.txt", "a\n")}));
    Picture shot = Shot(dlg);
    Box win = BoxOf(WindowOf(dlg).get("rect"));
    for (int id : {1, 8, 5, 2}) {
        json::Value c = app->Control(dlg, id);
        int face = id + (!c.get("enabled").as_bool() ? 300 : c.get("focus").as_bool() ? 100 : 0);
        SCOPED_TRACE("face " + std::to_string(face));
        std::string png = app->tempdir() + "/face" + std::to_string(face) + ".png";
        fs::path bmp =
            fs::path(std::getenv("OST_SOURCE_DIR")) / "ostrel" / "pellum" / "bitmaps" / ("face" + std::to_string(face) + ".bmp");
        e2e::Run("convert '" + bmp.string() + "' '" + png + "'");
        Picture f;
        ASSERT_TRUE(ReadPng(png, f)) << bmp;
        Box b = BoxOf(c.get("rect"));
        int w = b.right - b.left, h = b.bottom - b.top;
        ASSERT_LT(w, f.width);  // the faces shrink on this dialog
        ASSERT_LT(h, f.height);
        int strokes = 0, lost = 0;
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.width; x++)
                if (f.At(x, y) == kBlack) {
                    strokes++;
                    int dx = b.left - win.left + Land(x, w, f.width), dy = b.top - win.top + Land(y, h, f.height);
                    lost += shot.At(dx, dy) != kBlack;
                }
        EXPECT_GT(strokes, 100);
        EXPECT_EQ(lost, 0);
    }
}

TEST_P(PlatformLook, ListsHoldWholeEntriesAndScrollOnlyWhenTheyMust)
{
    ASSERT_NO_FATAL_FAILURE(Start({WriteText("a.txt", "a\n")}));
    const int kEntry = 12;  // the 8-point Helv of the dialogs
    auto check = [&](int hwnd, int id, const char* what) {
        SCOPED_TRACE(what);
        json::Value c = app->Control(hwnd, id);
        Box r = BoxOf(c.get("rect"));
        int inside = r.bottom - r.top - 2;  // within the one-pixel border
        EXPECT_EQ(inside % kEntry, 0) << "a cut last entry: " << inside << " pixels";
        size_t fit = size_t(inside / kEntry), count = c.get("items").items().size();
        bool bar = (c.get("style").as_int() & 0x00200000L) != 0;  // WS_VSCROLL
        EXPECT_EQ(bar, count > fit) << count << " entries, room for " << fit;
        return count > fit;
    };
    // Three printers in room for four: no scroll bar, and the list's own pixels where its left
    // line would be.
    EXPECT_FALSE(check(dlg, 8005, "Installed"));
    Picture shot = Shot(dlg);
    Box win = BoxOf(WindowOf(dlg).get("rect")), list = BoxOf(app->Control(dlg, 8005).get("rect"));
    int frameLines = 0;
    for (int y = list.top + 1; y < list.bottom - 1; y++)
        frameLines += shot.At(list.right - win.left - 17, y - win.top) == kBlack;
    EXPECT_LT(frameLines, list.bottom - list.top - 2) << "a scroll bar's left line";

    app->Click(dlg, 8007);
    int fonts = app->WaitWindow("Select Font");
    ASSERT_NE(fonts, 0);
    app->WaitIdle();
    EXPECT_TRUE(check(fonts, 8008, "Face Name")) << "the PDF printer has more faces than fit";
    check(fonts, 31, "Height");
    Shot(fonts);
    app->Click(fonts, 2);
    app->WaitIdle();
}

INSTANTIATE_TEST_SUITE_P(Displays, PlatformLook, ::testing::Values("headless", "sdl"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace e2e
