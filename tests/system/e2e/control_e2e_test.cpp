// The Control Panel and a running Ostrel of the same session: a new default printer shows after
// Default and at Ostrel's next start, a colour change reaches the running Ostrel, and the decimal
// separator set here is the one Ostrel's margins start with.
#include <png.h>

#include "tests/platform/programs/control/panel.h"

namespace paneltest {
namespace {

// The pixel of a captured PNG as a COLORREF; -1 when unreadable.
long PixelOf(const std::string& path, int x, int y) {
    // libpng's simplified API needs the struct zeroed and its version set before the first call,
    // or the read is refused.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return -1;
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE and the finishing
    // read both go by it, here 3 bytes a pixel.
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return -1;
    if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return -1;
    // Rows are packed without padding, so in a picture 100 wide the pixel (5, 2) starts at byte (2
    // * 100 + 5) * 3 = 615.
    const unsigned char* p = &px[(static_cast<size_t>(y) * img.width + static_cast<size_t>(x)) * 3];
    // RGB keeps red in the low byte: 10, 200, 30 gives 0x1EC80A. No colour is negative, so -1
    // stays free for failure.
    return static_cast<long>(RGB(p[0], p[1], p[2]));
}

// Adds a second program beside the panel that the base class drives as app. StartOstrel has to
// succeed before StopOstrel or Installed, which use the pointer unchecked.
class WithOstrel : public Panel {
protected:
    std::unique_ptr<Program> ostrel;
    int print = 0;

    // Ends an Ostrel that a test left running or a failed assertion cut short, before the base
    // class tears down, since its directories lie under dir.
    void TearDown() override {
        if (ostrel) ostrel->Kill();
        ostrel.reset();
        Panel::TearDown();
    }
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void StartOstrel() {
        Program::Env env = {{"WINDIR", (dir / "windows").string()},
                            {"XDG_RUNTIME_DIR", (dir / "run").string()},
                            {"SDL_AUDIODRIVER", "dummy"}};
        ostrel = Program::Start("win", {"ostrel"}, env);
        ASSERT_TRUE(ostrel->connected()) << ostrel->error();
        print = ostrel->WaitWindow("Print File");
        ASSERT_NE(print, 0);
        ASSERT_TRUE(ostrel->WaitIdle());
    }
    void StopOstrel() {
        ostrel->Click(print, 2);
        EXPECT_EQ(ostrel->Wait(), 0);
        // With the pointer empty, TearDown has nothing to kill and StartOstrel can be called
        // again, which sets print anew.
        ostrel.reset();
    }
    std::vector<std::string> Installed() {
        std::vector<std::string> out;
        json::Value c = ostrel->Control(print, 8005);
        for (auto& v : c.get("items").items()) out.push_back(v.as_string());
        return out;
    }
    // Needs Launch first, as it works from the panel's main window.
    void AddLabLaser() {
        int printers = Open(main, IDC_PRINTERS, "Printers");
        ASSERT_NE(printers, 0);
        int add = Open(printers, IDC_ADD, "Add Printer");
        ASSERT_NE(add, 0);
        app->Click(add, IDC_NEWNAME);
        app->Type("Lab Laser");
        app->Click(add, IDOK);
        app->WaitIdle();
        ASSERT_TRUE(AnswerBoxes().empty());
        app->Click(printers, IDC_SETDEFAULT);
        app->WaitIdle();
        // The entry reads name, driver, port; Ostrel later shows these three parts in separate
        // controls.
        ASSERT_EQ(Value("windows", "device"), "Lab Laser,PDF,PDF:");
    }
};

TEST_F(WithOstrel, NewDefaultPrinterShowsAfterDefaultAndAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(StartOstrel());
    EXPECT_EQ(Installed(), (std::vector<std::string>{"Draft"}));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(AddLabLaser());

    // The running Ostrel does not watch WIN.INI: Default reads the default printer again, and
    // its Installed list is filled at start.
    EXPECT_EQ(ostrel->Control(print, 8047).get("text").as_string(), "Draft");
    ostrel->Click(print, 8021);
    ostrel->WaitIdle();
    EXPECT_EQ(ostrel->Control(print, 8047).get("text").as_string(), "Lab Laser");
    EXPECT_EQ(ostrel->Control(print, 8048).get("text").as_string(), "PDF:");
    // The list is filled only at start, so this copy has to end before a new one can show the
    // added printer.
    ASSERT_NO_FATAL_FAILURE(StopOstrel());

    ASSERT_NO_FATAL_FAILURE(StartOstrel());
    EXPECT_EQ(Installed(), (std::vector<std::string>{"Draft", "Lab Laser"}));
    EXPECT_EQ(ostrel->Control(print, 8047).get("text").as_string(), "Lab Laser");
    EXPECT_EQ(ostrel->Control(print, 8002).get("text").as_string(), "PDF");
    EXPECT_EQ(ostrel->Control(print, 8048).get("text").as_string(), "PDF:");
}

TEST_F(WithOstrel, AppliedColoursReachTheRunningOstrel) {
    ASSERT_NO_FATAL_FAILURE(StartOstrel());
    // A point inside the Installed list, below its only entry: painted with the list's colour.
    json::Value list = ostrel->Control(print, 8005);
    json::Value win, windows = ostrel->Windows();
    for (auto& w : windows.items())
        if (w.get("hwnd").as_int() == print) win = w;
    // Control and window rectangles share one origin, while the capture starts at the window's
    // corner. With the list's left at 120 and the window's at 100, x is 30.
    int x = static_cast<int>(list.get("rect").get("left").as_int() - win.get("rect").get("left").as_int()) + 10;
    int y = static_cast<int>(list.get("rect").get("bottom").as_int() - win.get("rect").get("top").as_int()) - 5;
    std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    ASSERT_TRUE(ostrel->Capture(print, before));

    ASSERT_NO_FATAL_FAILURE(Launch());
    int colors = Open(main, IDC_COLORS, "Colours");
    ASSERT_NE(colors, 0);
    app->Key("alt+r");
    app->Type("10");
    app->Key("alt+g");
    app->Type("200");
    app->Key("alt+b");
    app->Type("30");
    app->Click(colors, IDOK);
    app->WaitIdle();
    ASSERT_TRUE(AnswerBoxes().empty());

    // Ostrel gets no click or key between the two captures, so a changed pixel comes from the
    // panel's change alone.
    ostrel->WaitIdle();
    ASSERT_TRUE(ostrel->Capture(print, after));
    long was = PixelOf(before, x, y), now = PixelOf(after, x, y);
    // Only the first reading needs this check: an unreadable second capture gives -1, which fails
    // the comparison with the expected colour.
    ASSERT_NE(was, -1);
    EXPECT_NE(was, now);
    EXPECT_EQ(now, static_cast<long>(RGB(10, 200, 30)));
}

TEST_F(WithOstrel, CommaSeparatorReachesOstrelsMarginsAtItsNextStart) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int intl = Open(main, IDC_INTL, "International");
    ASSERT_NE(intl, 0);
    app->Type(",");  // the field starts selected, so typing replaces it
    app->Click(intl, IDOK);
    app->WaitIdle();
    ASSERT_TRUE(AnswerBoxes().empty());
    ASSERT_EQ(Value("intl", "sDecimal"), ",");

    ASSERT_NO_FATAL_FAILURE(StartOstrel());
    ostrel->Click(print, 8018);
    int options = ostrel->WaitWindow("Print File Options");
    ASSERT_NE(options, 0);
    ostrel->WaitIdle();
    // Only a margin with a fraction shows the separator, and it has no leading zero; the whole
    // ones below read the same with either separator.
    EXPECT_EQ(ostrel->Control(options, 8025).get("text").as_string(), ",75");
    EXPECT_EQ(ostrel->Control(options, 8026).get("text").as_string(), ",75");
    EXPECT_EQ(ostrel->Control(options, 8027).get("text").as_string(), "1");
    EXPECT_EQ(ostrel->Control(options, 8028).get("text").as_string(), "1");
    ostrel->Click(options, 2);
    ostrel->WaitIdle();
    ASSERT_NO_FATAL_FAILURE(StopOstrel());
}

}  // namespace
}  // namespace paneltest
