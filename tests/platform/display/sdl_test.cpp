// The desktop driver under the test X server: the window shows the framebuffer, real X input
// arrives translated, the pointer warps. Skipped when the test command started no X server.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/driver.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/eventloop.h"
#include "tests/platform/display/nevermap.h"
#include "win/gdi.h"

namespace {

// Drives the SDL driver against a real X server and judges it mostly from outside: pixels by a
// screenshot of the root window, input by xdotool, the icon by xprop. Each test gets a new driver
// from SetUp, acts on it, lets Pump run the event loop for a while, and then looks at the screen
// or at the events its sink collected. The pointer, the focus and the screen are shared with
// whatever else uses the server, which is why the tests wait, and in one place try again.
class SdlDisplay : public testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test's body from running, but TearDown still runs, then with no
        // driver to reset.
        const char* x = std::getenv("OST_TEST_X_DISPLAY");
        if (!x || !*x) GTEST_SKIP() << "no test X server (OST_TEST_X_DISPLAY unset)";
        xdisplay_ = x;
        // SDL reads DISPLAY when it opens its video side, so this has to come before the driver is
        // made.
        setenv("DISPLAY", x, 1);
        driver_ = display::MakeSdlDriver();
        ASSERT_TRUE(driver_) << "SDL could not open the test X server";
    }
    void TearDown() override {
        // The tests' sinks hold references to locals of the test body, which are gone by now.
        // Taking the sink away before the driver goes keeps late events from reaching them.
        display::SetInputSink({});
        driver_.reset();
    }
    // Runs the event loop in short waits until the whole time is over. It does not return early
    // when an expected event comes, so ms is the full length of the pause.
    void Pump(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) kernel::WaitForEvents(10);
    }
    // The assignment in front of the command holds for the first command of a pipeline, so that
    // must be the one that talks to the X server. Only standard output is returned, and this
    // thread handles no events until the command has ended.
    std::string Run(const std::string& cmd) {
        std::string full = "DISPLAY=" + xdisplay_ + " " + cmd;
        FILE* p = popen(full.c_str(), "r");
        if (!p) return {};
        std::string out;
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
        return out;
    }
    // The screen as the X server shows it, 0x00RRGGBB, row-major.
    std::vector<uint32_t> Screenshot(int& width) {
        // The process id in the name keeps test processes that run side by side from reading each
        // other's picture.
        auto shot = std::filesystem::temp_directory_path() / ("sdl_shot_" + std::to_string(getpid()) + ".png");
        Run("import -window root " + shot.string());
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        std::vector<uint32_t> px;
        width = 0;
        // An empty vector and a width of 0 tell the caller that there is no picture.
        if (!png_image_begin_read_from_file(&img, shot.c_str())) return px;
        // Asking for RGB makes libpng convert whatever the file holds to three bytes a pixel. It
        // must be set before PNG_IMAGE_SIZE, which works out the buffer from it.
        img.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
        if (png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
            width = static_cast<int>(img.width);
            px.resize(static_cast<size_t>(img.width) * img.height);
            // Packs three bytes into the surface's own pixel layout: 0x33, 0x66, 0x99 become
            // 0x336699, so the two can be compared as numbers.
            for (size_t i = 0; i < px.size(); ++i) px[i] = (buf[i * 3] << 16) | (buf[i * 3 + 1] << 8) | buf[i * 3 + 2];
        }
        std::filesystem::remove(shot);
        return px;
    }
    // Pixels of the surface that the screen at (x, y) does not show.
    int Mismatches(gdi::Surface* s, int x, int y) {
        int width = 0;
        std::vector<uint32_t> screen = Screenshot(width);
        int w = gdi::SurfaceWidth(s), h = gdi::SurfaceHeight(s), bad = 0;
        // Without a screenshot every pixel counts as wrong, so a capture that failed cannot pass
        // for a match.
        if (screen.empty()) return w * h;
        // Rows of the screen are width pixels long and those of the surface w. The surface placed
        // at (x, y) must lie wholly on the screen, as the index is not checked.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) bad += screen[(y + j) * width + x + i] != gdi::SurfacePixels(s)[j * w + i];
        return bad;
    }
    std::string xdisplay_;
    std::unique_ptr<display::Driver> driver_;
};

// Odd places on the shared test screen, away from other tests' windows.
constexpr int kX = 781, kY = 611;
// Windows for input stand here, clear of the pixel tests at 781, 611: the largest is 100 by 60 and
// ends at 711, 493.
constexpr int kInX = 611, kInY = 433;

TEST_F(SdlDisplay, WindowShowsTheFramebufferOnTheScreen) {
    EXPECT_STREQ(driver_->Name(), "sdl");
    EXPECT_EQ(driver_->ScreenWidth(), 1024);
    EXPECT_EQ(driver_->ScreenHeight(), 768);
    gdi::Surface* s = gdi::CreateSurface(120, 80);
    HDC dc = gdi::CreateSurfaceDC(s, {0, 0}, RECT{0, 0, 120, 80});
    RECT r{0, 0, 120, 80};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // Six bands of different colours, each starting 10 pixels lower than the one before, so a
    // picture that is shifted, flipped or has its colour channels swapped does not match.
    for (int i = 0; i < 6; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(40 * i, 255 - 40 * i, (i * 97) & 0xFF));
        RECT band{i * 20, i * 10, i * 20 + 15, 80};
        FillRect(dc, &band, b);
        DeleteObject(b);
    }
    TextOut(dc, 4, 4, "Print File", 10);
    uint32_t id = driver_->CreateNative(s, kX, kY, "shown");
    ASSERT_GT(id, 0u);
    driver_->ShowNative(id, true);
    driver_->RaiseNative(id);
    driver_->Present(id, gdi::TakeDirtyRect(s));
    Pump(300);
    EXPECT_EQ(Mismatches(s, kX, kY), 0);
    // Drawing more and presenting only the dirty part shows it too.
    RECT spot{100, 5, 110, 15};
    FillRect(dc, &spot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    driver_->Present(id, gdi::TakeDirtyRect(s));
    Pump(100);
    EXPECT_EQ(Mismatches(s, kX, kY), 0);
    // A larger window shows all of its larger surface.
    gdi::ResizeSurface(s, 150, 90);
    RECT more{120, 0, 150, 90};
    // The DC was made for 120 by 80, and the new strip starts at x = 120. Without the wider
    // geometry the fill would be clipped away entirely.
    gdi::SetSurfaceDCGeometry(dc, {0, 0}, RECT{0, 0, 150, 90});
    FillRect(dc, &more, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    driver_->ResizeNative(id, 150, 90);
    driver_->Present(id, gdi::TakeDirtyRect(s));
    Pump(300);
    EXPECT_EQ(Mismatches(s, kX, kY), 0);
    driver_->DestroyNative(id);
    gdi::DeleteSurfaceDC(dc);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, RealInputArrivesAsWindowsEventsAndThePointerWarps) {
    std::vector<display::InputEvent> got;
    display::SetInputSink([&](const display::InputEvent& e) { got.push_back(e); });
    gdi::Surface* s = gdi::CreateSurface(100, 60);
    uint32_t id = driver_->CreateNative(s, kInX, kInY, "input");
    driver_->ShowNative(id, true);
    driver_->RaiseNative(id);
    driver_->Present(id, RECT{0, 0, 100, 60});
    Pump(200);
    // Returns the first event of a kind as a pointer into got. It holds only until got is cleared
    // or grows, so the results are used before the next clear and Pump.
    auto find = [&](display::InputEvent::Kind k) -> const display::InputEvent* {
        for (const auto& e : got)
            if (e.kind == k) return &e;
        return nullptr;
    };
    // The X server's pointer and focus are shared with whatever else runs there: try a few times.
    for (int attempt = 0; attempt < 3 && !find(display::InputEvent::Kind::Text); ++attempt) {
        // Each try starts from an empty list, so the checks after the loop see the events of the
        // last try alone. A try counts as done once a Text event has come.
        got.clear();
        driver_->RaiseNative(id);
        Pump(50);
        Run("xdotool mousemove " + std::to_string(kInX + 30) + " " + std::to_string(kInY + 20) + " click 1");
        Pump(200);
        Run("xdotool key a");
        Pump(200);
    }
    const display::InputEvent* down = find(display::InputEvent::Kind::MouseDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->native, id);
    // Events carry screen coordinates, not places within the window: the click at 30, 20 inside it
    // arrives as 641, 453.
    EXPECT_EQ(down->x, kInX + 30);
    EXPECT_EQ(down->y, kInY + 20);
    EXPECT_EQ(down->button, 1);
    EXPECT_TRUE(find(display::InputEvent::Kind::MouseUp));
    const display::InputEvent* key = find(display::InputEvent::Kind::KeyDown);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->vkey, 'A');
    const display::InputEvent* text = find(display::InputEvent::Kind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "a");
    EXPECT_EQ(text->mods, 0u);
    got.clear();
    Run("xdotool key alt+o");
    Pump(200);
    const display::InputEvent* alt = nullptr;
    // The Alt key can report a KeyDown of its own before the letter does, so the letter is looked
    // for by its key code and not taken as the first KeyDown.
    for (const auto& e : got)
        if (e.kind == display::InputEvent::Kind::KeyDown && e.vkey == 'O') alt = &e;
    ASSERT_TRUE(alt);
    EXPECT_EQ(alt->mods, display::kAlt);
    driver_->WarpPointer(321, 234);
    Pump(50);
    EXPECT_EQ(driver_->PointerPosition().x, 321);
    // The pointer is checked twice, as the driver tells it and as the X server does, so a driver
    // that merely remembers the point would fail.
    std::string loc = Run("xdotool getmouselocation");
    EXPECT_NE(loc.find("x:321 y:234"), std::string::npos) << loc;
    driver_->SetClipboardText("caf\xC3\xA9 au lait");
    EXPECT_EQ(driver_->GetClipboardText(), "caf\xC3\xA9 au lait");
    driver_->DestroyNative(id);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, ARaisedWindowGetsTheKeyboard) {
    std::vector<display::InputEvent> got;
    display::SetInputSink([&](const display::InputEvent& e) { got.push_back(e); });
    gdi::Surface* s = gdi::CreateSurface(40, 30);
    uint32_t a = driver_->CreateNative(s, kInX, kInY, "a"), b = driver_->CreateNative(s, kInX + 50, kInY, "b");
    driver_->ShowNative(a, true);
    driver_->ShowNative(b, true);
    // Coming back to a shows that a window which lost the keyboard gets it again, not just that a
    // new one receives it.
    for (uint32_t target : {a, b, a}) {
        driver_->RaiseNative(target);
        Pump(100);
        got.clear();
        Run("xdotool key Escape");
        Pump(150);
        bool found = false;
        for (const auto& e : got)
            if (e.kind == display::InputEvent::Kind::KeyDown && e.vkey == 0x1B) {
                found = true;
                // The key must be reported for the window raised last, even though both are shown.
                EXPECT_EQ(e.native, target);
            }
        EXPECT_TRUE(found) << target;
    }
    driver_->DestroyNative(a);
    driver_->DestroyNative(b);
    gdi::DestroySurface(s);
}

// A window manager that takes every request to map a window and never maps it: showing and
// hiding a window still return, and the driver goes on.
TEST_F(SdlDisplay, AWindowManagerThatNeverMapsFreezesNothing) {
    pid_t wm = displaytest::StartWindowManagerThatNeverMaps(xdisplay_);
    if (wm <= 0) GTEST_SKIP() << "another window manager holds the test screen";
    // SDL looks for a window manager when it starts
    driver_.reset();
    driver_ = display::MakeSdlDriver();
    ASSERT_TRUE(driver_);
    gdi::Surface* s = gdi::CreateSurface(40, 30);
    uint32_t a = driver_->CreateNative(s, kInX, kInY, "never mapped");
    // The first show meets a window that has never been mapped, the hide and the second show one
    // whose mapping is still outstanding; the time covers all three calls.
    auto began = std::chrono::steady_clock::now();
    driver_->ShowNative(a, true);
    driver_->ShowNative(a, false);
    driver_->ShowNative(a, true);
    auto took = std::chrono::steady_clock::now() - began;
    kill(wm, SIGKILL);
    waitpid(wm, nullptr, 0);
    EXPECT_LT(took, std::chrono::seconds(20)) << "showing and hiding waited that long";
    Pump(100);
    driver_->DestroyNative(a);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, TheKeyboardFocusIsToldWhenItLeavesTheProcessAndWhereItComesBack) {
    std::vector<display::InputEvent> got;
    // Only focus events are kept, so a list of exactly one below means that nothing else happened
    // to the focus in between.
    display::SetInputSink([&](const display::InputEvent& e) {
        if (e.kind == display::InputEvent::Kind::FocusLost || e.kind == display::InputEvent::Kind::FocusGained)
            got.push_back(e);
    });
    gdi::Surface* s = gdi::CreateSurface(40, 30);
    uint32_t a = driver_->CreateNative(s, kInX, kInY, "focus a"), b = driver_->CreateNative(s, kInX + 50, kInY, "focus b");
    driver_->ShowNative(a, true);
    driver_->ShowNative(b, true);
    driver_->RaiseNative(a);
    Pump(300);
    auto lost = [&] {
        int n = 0;
        for (const auto& e : got) n += e.kind == display::InputEvent::Kind::FocusLost;
        return n;
    };
    // From one of the process's windows to another: the focus never left.
    got.clear();
    // The X server takes the focus from one window and gives it to the other; the driver must not
    // report that as a loss, since both belong to this process.
    driver_->RaiseNative(b);
    Pump(300);
    EXPECT_EQ(lost(), 0);
    // To a window of no one here (the root window), and back to a as a window manager gives it.
    std::string root = Run("xwininfo -root -int | sed -n 's/.*Window id: \\([0-9]*\\).*/\\1/p'");
    ASSERT_FALSE(root.empty());
    got.clear();
    // The root window belongs to the server, so focusing it takes the keyboard from both windows
    // without opening another program.
    Run("xdotool windowfocus " + root);
    Pump(400);
    // Exactly one event, and it is a loss: neither a second FocusLost for the other window nor a
    // stray FocusGained may come with it.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(lost(), 1);
    got.clear();
    // The search takes a regular expression; the anchors keep out windows whose titles merely
    // contain these words.
    std::string xid = Run("xdotool search --name '^focus a$' | head -n 1");
    Run("xdotool windowfocus " + xid);
    Pump(400);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, display::InputEvent::Kind::FocusGained);
    EXPECT_EQ(got[0].native, a);
    driver_->DestroyNative(a);
    driver_->DestroyNative(b);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, DraggingAWindowReportsScreenPointsWhileItMoves) {
    gdi::Surface* s = gdi::CreateSurface(80, 40);
    // Each column has its own colour, so a window that is off by a single pixel sideways shows up
    // in the comparison.
    for (int i = 0; i < 80 * 40; ++i) gdi::SurfacePixels(s)[i] = 0x336699 + (i % 80);
    uint32_t id = driver_->CreateNative(s, 300, 300, "drag");
    driver_->ShowNative(id, true);
    driver_->RaiseNative(id);
    driver_->Present(id, RECT{0, 0, 80, 40});
    Pump(100);
    // What a caption does: the window follows the pointer from where the button went down.
    bool down = false;
    POINT press{}, last{};
    int start_x = 300, start_y = 300;
    // The new place is worked out from the fixed start and the press point, not from the last
    // move, so nothing adds up over the steps. It needs screen coordinates in the events: points
    // relative to the window would shift as the window moves.
    display::SetInputSink([&](const display::InputEvent& e) {
        if (e.kind == display::InputEvent::Kind::MouseDown) {
            down = true;
            press = {e.x, e.y};
        } else if (e.kind == display::InputEvent::Kind::MouseUp) {
            down = false;
        } else if (e.kind == display::InputEvent::Kind::MouseMove && down) {
            last = {e.x, e.y};
            driver_->MoveNative(id, start_x + e.x - press.x, start_y + e.y - press.y);
        }
    });
    Run("xdotool mousemove 310 310 mousedown 1");
    Pump(100);
    // Moves faster than the events are handled, so several queue up behind each window move.
    std::string moves = "xdotool";
    // Ten steps of 15 and 7 pixels take the pointer from 310, 310 to 460, 380. The window moves by
    // the same 150 and 70 and so ends at 450, 370.
    for (int step = 1; step <= 10; ++step)
        moves += " mousemove " + std::to_string(310 + step * 15) + " " + std::to_string(310 + step * 7);
    Run(moves);
    Pump(200);
    Run("xdotool mouseup 1");
    Pump(100);
    EXPECT_EQ(press.x, 310);
    EXPECT_EQ(last.x, 460);
    EXPECT_EQ(last.y, 380);
    // The window ended where the pointer took it, and shows there.
    EXPECT_EQ(Mismatches(s, 450, 370), 0);
    driver_->DestroyNative(id);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, AnUncoveredWindowShowsItsFramebufferAgain) {
    gdi::Surface* under = gdi::CreateSurface(60, 40);
    gdi::Surface* over = gdi::CreateSurface(60, 40);
    // The lower surface has a colour for each column and no red at all, the upper one is plain
    // red, so a part left unpainted cannot pass for the right picture.
    for (int i = 0; i < 60 * 40; ++i) {
        gdi::SurfacePixels(under)[i] = 0x00A000 + (i % 60);
        gdi::SurfacePixels(over)[i] = 0xA00000;
    }
    uint32_t a = driver_->CreateNative(under, kX, kY, "under");
    driver_->ShowNative(a, true);
    driver_->Present(a, RECT{0, 0, 60, 40});
    uint32_t b = driver_->CreateNative(over, kX + 20, kY + 10, "over");
    driver_->ShowNative(b, true);
    driver_->RaiseNative(b);
    driver_->Present(b, RECT{0, 0, 60, 40});
    Pump(150);
    // The upper window must really cover the lower one first; otherwise the comparison after its
    // removal would prove nothing about repainting.
    EXPECT_EQ(Mismatches(over, kX + 20, kY + 10), 0);
    driver_->DestroyNative(b);
    Pump(200);  // no Present: the driver repaints what the desktop asks for
    EXPECT_EQ(Mismatches(under, kX, kY), 0);
    driver_->DestroyNative(a);
    gdi::DestroySurface(under);
    gdi::DestroySurface(over);
}

TEST_F(SdlDisplay, TheClassIconReachesTheDesktopWindow) {
    gdi::Surface* s = gdi::CreateSurface(40, 30);
    uint32_t id = driver_->CreateNative(s, 13, 17, "icon probe window");
    driver_->ShowNative(id, true);
    std::vector<uint32_t> argb(32 * 32, 0xFF00FF00u);  // opaque green
    argb[0] = 0;                                        // one transparent pixel
    driver_->SetIcon(id, argb.data(), 32, 32);
    Pump(100);
    // The window manager's icon property, as any desktop reads it: width, height, ARGB pixels.
    std::string xid = Run("xdotool search --name 'icon probe window' | head -n 1");
    ASSERT_FALSE(xid.empty());
    // The id ends in a newline, which is cut off because more arguments follow on the same command
    // line. xprop prints decimal numbers: after the two sizes comes 0, the transparent pixel, then
    // 4278255360, which is 0xFF00FF00, opaque green.
    std::string prop = Run("xprop -id " + xid.substr(0, xid.find('\n')) + " 32c _NET_WM_ICON");
    EXPECT_NE(prop.find("= 32, 32, 0, 4278255360"), std::string::npos) << prop;
    driver_->DestroyNative(id);
    gdi::DestroySurface(s);
}

TEST_F(SdlDisplay, BeepPlaysATone) {
    // SDL's disk audio driver writes what would be heard to a file.
    auto out = std::filesystem::temp_directory_path() / ("sdl_beep_" + std::to_string(getpid()) + ".raw");
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because setenv may invalidate the pointer that getenv gave. Afterwards
    // saved is used only to tell whether the variable was set at all.
    std::string keep = saved ? saved : "";
    // SDL reads both variables when it opens audio, so they must be in place before Beep.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    driver_->Beep();
    Pump(400);
    driver_.reset();  // closes the device, flushing the file
    if (saved) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<char> data(1 << 16);
    // At most the first 64 KiB are looked at, and the loop stops at n, so a shorter file is
    // counted as far as it goes.
    size_t n = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::filesystem::remove(out);
    // In signed samples silence is all zero bytes. Asking for more than 1000 other bytes tells a
    // tone from a device that was merely opened.
    size_t loud = 0;
    for (size_t i = 0; i < n; ++i) loud += data[i] != 0;
    EXPECT_GT(loud, 1000u);
}

}  // namespace

