// Non-client drawing: active and inactive captions and frames (also while another program has the
// desktop's keyboard focus), the caption's font, and the window scroll bars laid over a one-pixel
// border; sizing a window by its sizing frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/driver.h"
#include "platform/user/wnd.h"
#include "tests/platform/user/probe.h"

namespace {

// Colours that name the system colour they came from.
constexpr COLORREF kActive = RGB(0, 0, 130), kInactive = RGB(250, 250, 240), kText = RGB(255, 255, 1),
                   kInactiveText = RGB(2, 2, 2), kActiveBorder = RGB(190, 1, 1), kInactiveBorder = RGB(1, 190, 1);
const int kIndices[] = {COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION, COLOR_CAPTIONTEXT,
                        COLOR_INACTIVECAPTIONTEXT, COLOR_ACTIVEBORDER, COLOR_INACTIVEBORDER};

class NonClient : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i) saved_[i] = GetSysColor(kIndices[i]);
        const COLORREF set[] = {kActive, kInactive, kText, kInactiveText, kActiveBorder, kInactiveBorder};
        SetSysColors(6, kIndices, set);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "ncplain";
        RegisterClass(&wc);
    }
    void TearDown() override { SetSysColors(6, kIndices, saved_); }
    COLORREF saved_[6];
};

COLORREF WindowPixel(HWND h, int x, int y) {
    HDC dc = GetWindowDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

// How many pixels of colour c lie in r (window coordinates).
int Count(HWND h, RECT r, COLORREF c) {
    HDC dc = GetWindowDC(h);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c;
    ReleaseDC(h, dc);
    return n;
}

// The pixels of colour c in r as rows of '#' and '.', cut to the ink's bounding box.
std::vector<std::string> Ink(HDC dc, RECT r, COLORREF c) {
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetPixel(dc, x, y) == c)
                box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                       std::max<int>(box.bottom, y + 1)};
    std::vector<std::string> rows;
    for (int y = box.top; y < box.bottom; ++y) {
        std::string row;
        for (int x = box.left; x < box.right; ++x) row += GetPixel(dc, x, y) == c ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST_F(NonClient, OnlyTheActiveWindowHasTheActiveCaptionAndFrame) {
    // A sizing frame (border colours), a captioned window with a plain border, and a dialog frame
    // (caption colours) without caption.
    HWND sizing = CreateWindow("ncplain", "Sizing", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 20, 20, 200,
                               100, 0, 0, 0, nullptr);
    HWND plain = CreateWindow("ncplain", "Plain", WS_POPUP | WS_CAPTION | WS_VISIBLE, 240, 20, 200, 100, 0, 0, 0,
                              nullptr);
    HWND frame = CreateWindow("ncplain", "", WS_POPUP | WS_DLGFRAME | WS_VISIBLE, 20, 140, 200, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(sizing && plain && frame);
    const RECT caption{24, 4, 176, 22};  // inside the captions, boxes excluded
    for (HWND active : {sizing, plain, frame, sizing}) {
        SetActiveWindow(active);
        probe::Pump();
        ASSERT_EQ(GetActiveWindow(), active);
        for (HWND h : {sizing, plain}) {
            bool on = h == active;
            EXPECT_EQ(WindowPixel(h, 30, 6), on ? kActive : kInactive);
            EXPECT_GT(Count(h, caption, on ? kText : kInactiveText), 20);
            EXPECT_EQ(Count(h, caption, on ? kInactiveText : kText), 0);
        }
        // Inside the frames' outer lines.
        EXPECT_EQ(WindowPixel(sizing, 1, 50), active == sizing ? kActiveBorder : kInactiveBorder);
        EXPECT_EQ(WindowPixel(frame, 1, 50), active == frame ? kActive : kInactive);
    }
    DestroyWindow(frame);
    DestroyWindow(plain);
    DestroyWindow(sizing);
}

TEST_F(NonClient, CaptionTextIsDrawnInTheSystemFont) {
    const char* title = "Print File";
    HWND top = CreateWindow("ncplain", title, WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 220, 80, 0, 0, 0, nullptr);
    SetActiveWindow(top);
    probe::Pump();
    HDC wdc = GetWindowDC(top);
    std::vector<std::string> caption = Ink(wdc, {20, 1, 200, 19}, kText);
    ReleaseDC(top, wdc);

    // The same text drawn with the stock System font.
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 200, 20);
    ReleaseDC(0, screen);
    HGDIOBJ oldBm = SelectObject(mem, bm);
    RECT all{0, 0, 200, 20};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(mem, GetStockObject(SYSTEM_FONT));
    SetTextColor(mem, kText);
    SetBkMode(mem, TRANSPARENT);
    TextOut(mem, 10, 2, title, 10);
    std::vector<std::string> want = Ink(mem, all, kText);
    SelectObject(mem, oldBm);
    DeleteObject(bm);
    DeleteDC(mem);

    ASSERT_GT(want.size(), 10u);  // a 16-pixel face: capitals 10 or more rows high
    EXPECT_EQ(caption, want);
    DestroyWindow(top);
}

// A window that keeps at least 150 by 100 and no more than 400 by 300, and counts its WM_SIZE.
int g_sized;
LRESULT CALLBACK Limited(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETMINMAXINFO) {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        mm->ptMinTrackSize = {150, 100};
        mm->ptMaxTrackSize = {400, 300};
        return 0;
    }
    if (msg == WM_SIZE) ++g_sized;
    return DefWindowProc(h, msg, wp, lp);
}

// Each part of the sizing frame moves its own edges with the pointer, the corners two at once,
// within the limits the window gives; the edges not held stay where they were.
TEST_F(NonClient, TheSizingFrameSizesTheWindowWithinItsLimits) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Limited;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "nclimited";
    RegisterClass(&wc);
    struct Case {
        POINT at;  // window coordinates of the press; the window is 200 by 150 at (100, 100)
        int hit;
        int dx, dy;
        RECT want;
    } cases[] = {
        {{199, 149}, HTBOTTOMRIGHT, 30, 20, {100, 100, 330, 270}},
        {{199, 75}, HTRIGHT, 30, 20, {100, 100, 330, 250}},
        {{100, 149}, HTBOTTOM, 30, 20, {100, 100, 300, 270}},
        {{0, 75}, HTLEFT, -40, 0, {60, 100, 300, 250}},
        {{0, 75}, HTLEFT, 100, 0, {150, 100, 300, 250}},  // stopped at the least width; the right edge stays
        {{100, 0}, HTTOP, 0, -500, {100, -50, 300, 250}},  // stopped at the greatest height
        {{2, 2}, HTTOPLEFT, -10, -10, {90, 90, 300, 250}},
        {{10, 1}, HTTOPLEFT, -10, -10, {90, 90, 300, 250}},  // along the top, within a box's width of the corner
        {{197, 30}, HTRIGHT, 10, 0, {100, 100, 310, 250}},
        {{198, 2}, HTTOPRIGHT, 10, -10, {100, 90, 310, 250}},
        {{1, 148}, HTBOTTOMLEFT, -10, 10, {90, 100, 300, 260}},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindow("nclimited", "Sized", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 100,
                              100, 200, 150, 0, 0, 0, nullptr);
        ASSERT_TRUE(h);
        probe::Pump();
        int x = 100 + c.at.x, y = 100 + c.at.y;
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)), c.hit) << c.at.x << "," << c.at.y;
        g_sized = 0;
        probe::Drag(x, y, x + c.dx, y + c.dy);
        probe::Pump();
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.left, c.want.left) << c.hit;
        EXPECT_EQ(r.top, c.want.top) << c.hit;
        EXPECT_EQ(r.right, c.want.right) << c.hit;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.hit;
        EXPECT_GT(g_sized, 0) << c.hit;
        DestroyWindow(h);
    }
    // The caption still drags, and a frame that does not size only borders.
    HWND h = CreateWindow("nclimited", "Fixed", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 0, nullptr);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(299, 249)), HTBORDER);
    probe::Drag(299, 249, 350, 300);
    probe::Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    DestroyWindow(h);
}

// The desktop's keyboard focus as the display driver reports it: gone to another program, or come
// to one of this program's windows (0: none that is a top-level window).
void FocusLeaves() {
    display::InputEvent e{};
    e.kind = display::InputEvent::Kind::FocusLost;
    display::DeliverInput(e);
    probe::Pump();
}
void FocusComesTo(HWND top) {
    display::InputEvent e{};
    e.kind = display::InputEvent::Kind::FocusGained;
    e.native = top ? user::W(top)->native : 0;
    display::DeliverInput(e);
    probe::Pump();
}

// Activation messages, as "Name:message wParam".
std::vector<std::string>& Heard() {
    static std::vector<std::string> v;
    return v;
}
LRESULT CALLBACK Recording(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const char* name = msg == WM_NCACTIVATE ? "ncactivate" : msg == WM_ACTIVATE ? "activate"
                     : msg == WM_ACTIVATEAPP ? "activateapp" : nullptr;
    if (name) {
        char title[32];
        GetWindowText(h, title, sizeof title);
        Heard().push_back(std::string(title) + ":" + name + " " + std::to_string(LOWORD(wp)));
    }
    return DefWindowProc(h, msg, wp, lp);
}

class OtherProgram : public NonClient {
protected:
    void SetUp() override {
        NonClient::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = Recording;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "ncrecord";
        RegisterClass(&wc);
    }
    void TearDown() override {
        FocusComesTo(0);  // the next test starts with the desktop's focus
        for (HWND h : made_) DestroyWindow(h);
        NonClient::TearDown();
    }
    HWND Make(const char* title, int x, HWND owner = 0) {
        HWND h = CreateWindow("ncrecord", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, 20, 180, 100, owner,
                              0, 0, nullptr);
        made_.insert(made_.begin(), h);
        return h;
    }
    bool LooksActive(HWND h) {
        COLORREF c = WindowPixel(h, 30, 6);
        EXPECT_TRUE(c == kActive || c == kInactive) << std::hex << c;
        return c == kActive;
    }
    std::vector<HWND> made_;
};

TEST_F(OtherProgram, TakingTheKeyboardLeavesNoWindowLookingActiveUntilItComesBack) {
    HWND main = Make("Main", 20), tool = Make("Tool", 220);
    SetActiveWindow(main);
    probe::Pump();
    HWND focus = GetFocus();
    ASSERT_TRUE(LooksActive(main));
    Heard().clear();

    FocusLeaves();
    EXPECT_FALSE(LooksActive(main));
    EXPECT_FALSE(LooksActive(tool));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Main:ncactivate 0", "Main:activateapp 0", "Tool:activateapp 0"}));
    // Still the window that the program's message boxes belong to, and the focus stays put.
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), focus);
    Heard().clear();
    FocusLeaves();
    EXPECT_TRUE(Heard().empty());

    // Back on the other window (as a window manager gives it).
    FocusComesTo(tool);
    EXPECT_EQ(GetActiveWindow(), tool);
    EXPECT_TRUE(LooksActive(tool));
    EXPECT_FALSE(LooksActive(main));
    // Every top-level window hears of it first (top of the z order first).
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Main:activateapp 1", "Tool:activateapp 1", "Main:ncactivate 0",
                                                 "Main:activate 0", "Tool:ncactivate 1", "Tool:activate 1"}));

    // Back on the window that was active, by the focus and by a click.
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "focus");
        SetActiveWindow(main);
        probe::Pump();
        FocusLeaves();
        ASSERT_FALSE(LooksActive(main));
        Heard().clear();
        if (click) probe::ClickAt(100, 80);
        else FocusComesTo(main);
        probe::Pump();
        EXPECT_TRUE(LooksActive(main));
        EXPECT_FALSE(LooksActive(tool));
        EXPECT_EQ(Heard(), (std::vector<std::string>{"Main:activateapp 1", "Tool:activateapp 1", "Main:ncactivate 1"}));
    }
    // Moves of the focus between the program's own windows change nothing.
    Heard().clear();
    FocusComesTo(tool);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(OtherProgram, ADisabledOwnerHandsTheFocusToItsPopupAndActivationHandedOnStaysInactive) {
    HWND main = Make("Main", 20);
    HWND popup = Make("Popup", 60, main);
    EnableWindow(main, FALSE);
    SetActiveWindow(popup);
    probe::Pump();
    FocusLeaves();
    ASSERT_FALSE(LooksActive(popup));
    // The desktop gives the focus to the disabled owner: its popup is the active one.
    FocusComesTo(main);
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_TRUE(LooksActive(popup));
    EXPECT_FALSE(LooksActive(main));

    // The popup goes while another program has the keyboard: the owner is the program's active
    // window again, but drawn inactive and without a word of the desktop.
    FocusLeaves();
    EnableWindow(main, TRUE);
    Heard().clear();
    ShowWindow(popup, SW_HIDE);
    probe::Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_FALSE(LooksActive(main));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Popup:ncactivate 0", "Popup:activate 0", "Main:activate 1"}));
    FocusComesTo(main);
    EXPECT_TRUE(LooksActive(main));

    // A window shown meanwhile takes the desktop's focus, as a message box does.
    FocusLeaves();
    Heard().clear();
    ShowWindow(popup, SW_SHOWNORMAL);
    probe::Pump();
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_TRUE(LooksActive(popup));
    EXPECT_FALSE(LooksActive(main));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Main:activateapp 1", "Popup:activateapp 1", "Main:ncactivate 0",
                                                 "Main:activate 0", "Popup:ncactivate 1", "Popup:activate 1"}));

    // A window the program disabled with no popup up: the focus given to it brings back the
    // program's active window.
    ShowWindow(popup, SW_HIDE);
    probe::Pump();
    ASSERT_EQ(GetActiveWindow(), main);
    EnableWindow(main, FALSE);
    FocusLeaves();
    FocusComesTo(main);
    EXPECT_TRUE(LooksActive(main));
    EnableWindow(main, TRUE);
}

}  // namespace
