// The look against the real layer: scheme objects, control colouring, frames drawn through a
// device context, the library's bitmaps, and bitmap buttons with and without the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ostrel/look/framegeom.h"
#include "ostrel/look/look.h"
#include "platform/kernel/eventlog.h"

// Runs the look's routines on a headless display with the real PELLUM.DLL. The suite loads the
// library once; each test then starts with hLibrary pointing at it, six system colours replaced by
// known values, and a popup window in the role of the dialog. Some tests set hLibrary to 0 or 2 to
// play a library that did not load. Results are judged by pixels read back, by messages taken from
// the queue, by logged beeps and by the GDI object count. TearDown deletes the scheme and restores
// the colours, so brushes and colours do not pass from one test to the next.
HINSTANCE hLibrary;  // the shell's value; each test sets it

namespace {

// Six different values, so a colour taken from the wrong system index fails the comparison.
constexpr COLORREF kFace = RGB(1, 2, 3), kText = RGB(4, 5, 6), kCaption = RGB(7, 8, 9),
                   kFrame = RGB(10, 11, 12), kScroll = RGB(13, 14, 15), kShadow = RGB(16, 17, 18);

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Look : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("WIN_DISPLAY", "headless", 1);
        WNDCLASS wc = {};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "LookTest";
        RegisterClass(&wc);
        library_ = LoadLibrary("PELLUM.DLL");
    }
    static void TearDownTestSuite()
    {
        // LoadLibrary reports failure as a value below 32, which is an error code and no module to
        // free.
        if (library_ >= 32)
            FreeLibrary(library_);
    }

    void SetUp() override
    {
        ASSERT_GE(library_, 32) << "PELLUM.DLL did not load";
        hLibrary = library_;
        const int idx[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_CAPTIONTEXT, COLOR_WINDOWFRAME,
                           COLOR_SCROLLBAR, COLOR_BTNSHADOW};
        const COLORREF set[] = {kFace, kText, kCaption, kFrame, kScroll, kShadow};
        for (int i = 0; i < 6; i++)
            saved_[i] = GetSysColor(idx[i]);
        SetSysColors(6, idx, set);
        dlg_ = CreateWindow("LookTest", "Look", WS_POPUP | WS_VISIBLE, 100, 60, 300, 200, 0, 0, 0, nullptr);
        ASSERT_NE(dlg_, 0);
        // Creating the window can leave messages in the queue and events in the log. Both are
        // emptied, so a test counts only what it causes itself.
        Drain();
        kernel::TakeEvents();
    }
    void TearDown() override
    {
        // This also runs after tests that built no scheme and after one that has already deleted
        // it, so DELETESCHEME has to accept both.
        DELETESCHEME();
        if (dlg_)
            DestroyWindow(dlg_);
        const int idx[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_CAPTIONTEXT, COLOR_WINDOWFRAME,
                           COLOR_SCROLLBAR, COLOR_BTNSHADOW};
        SetSysColors(6, idx, saved_);
    }

    // Removes the queue's messages for the dialog and returns them.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG m;
        // The messages are taken out but not dispatched: a posted repaint request is recorded here
        // and never carried out.
        while (PeekMessage(&m, dlg_, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }

    static int Beeps()
    {
        // Taking the events empties the log, so each call counts the beeps since the previous one.
        int n = 0;
        for (const auto& e : kernel::TakeEvents())
            n += e.get("type").as_string() == "beep";
        return n;
    }

    // A memory context over a w x h bitmap filled with `fill`.
    struct MemDC {
        HDC hdc;
        HBITMAP bmp, old;
        MemDC(int w, int h, COLORREF fill)
        {
            // The bitmap is made compatible with the screen, not with the new memory context: that
            // one starts with a monochrome bitmap, and a bitmap modelled on it would lose the
            // colours.
            HDC screen = GetDC(0);
            hdc = CreateCompatibleDC(screen);
            bmp = CreateCompatibleBitmap(screen, w, h);
            ReleaseDC(0, screen);
            old = (HBITMAP)SelectObject(hdc, bmp);
            HBRUSH br = CreateSolidBrush(fill);
            RECT rc = {0, 0, w, h};
            FillRect(hdc, &rc, br);
            DeleteObject(br);
        }
        ~MemDC()
        {
            // A bitmap cannot be deleted while it is selected into a context, so the old one goes
            // back first.
            SelectObject(hdc, old);
            DeleteObject(bmp);
            DeleteDC(hdc);
        }
    };

    static HINSTANCE library_;
    // Holds the colours in the order of the idx arrays in SetUp and TearDown; the two arrays must
    // stay the same.
    COLORREF saved_[6];
    HWND dlg_ = 0;
};
HINSTANCE Look::library_ = 0;

TEST_F(Look, ResetColorsKeepsOneGenerationAndFollowsTheSystemColours)
{
    // The object count shows that a reset replaces the previous scheme instead of adding to it:
    // the first call adds six objects, later calls leave the total alone, and DELETESCHEME returns
    // it to this value.
    int before = GdiObjectCount();
    RESETCOLORS();
    int first = GdiObjectCount();
    EXPECT_EQ(first - before, 6);  // pattern bitmap, pattern brush, four solid brushes
    RESETCOLORS();
    EXPECT_EQ(GdiObjectCount(), first);

    for (int k = 0; k < 7; k++) {
        // Kind 5, the scroll bar, is the exception: caption text colour behind, window frame
        // colour for text, and a brush in the scroll bar colour. The others use button face and
        // button text.
        EXPECT_EQ(lookScheme.entry[k].crBack, k == 5 ? kCaption : kFace) << k;
        EXPECT_EQ(lookScheme.entry[k].crText, k == 5 ? kFrame : kText) << k;
        ASSERT_NE(lookScheme.entry[k].hbrBack, 0) << k;
        // Buttons, dialogs and statics (3, 4, 6) share one pattern brush. The other four kinds
        // have solid brushes, which with the pattern's bitmap and brush makes the six objects
        // counted above.
        bool pattern = k == 3 || k == 4 || k == 6;
        EXPECT_EQ(lookScheme.entry[k].hbrBack == lookScheme.hbrPattern, pattern) << k;
        if (!pattern) {
            LOGBRUSH lb;
            ASSERT_EQ(GetObject(lookScheme.entry[k].hbrBack, sizeof lb, &lb), (int)sizeof lb);
            EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
            EXPECT_EQ(lb.lbColor, k == 5 ? kScroll : kFace) << k;
        }
    }
    // The pattern brush paints the library's pattern whatever the system colours are.
    {
        // Black is neither of the pattern's colours, so a pixel the brush missed fails too. For
        // example (2, 4) must be white and (3, 4) light grey.
        MemDC dc(16, 16, RGB(0, 0, 0));
        RECT rc = {0, 0, 16, 16};
        FillRect(dc.hdc, &rc, lookScheme.hbrPattern);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                EXPECT_EQ(GetPixel(dc.hdc, x, y), x % 2 == 0 && y % 2 == 0 ? RGB(255, 255, 255) : RGB(192, 192, 192))
                    << x << "," << y;
    }
    const int idx[] = {COLOR_BTNFACE};
    const COLORREF face2[] = {RGB(200, 100, 50)};
    SetSysColors(1, idx, face2);
    RESETCOLORS();
    EXPECT_EQ(GdiObjectCount(), first);
    // Entry 5 is left out because its background follows the caption text colour, which has not
    // changed.
    for (int k : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(lookScheme.entry[k].crBack, face2[0]) << k;
    DELETESCHEME();
    EXPECT_EQ(GdiObjectCount(), before);
}

TEST_F(Look, ResetColorsWithoutTheLibraryLeavesThePatternKindsWithoutBrush)
{
    // Any value below 32 means that the library did not load; 2 is tried here and 0 in later
    // tests.
    hLibrary = 2;
    RESETCOLORS();
    EXPECT_EQ(lookScheme.hbmPattern, 0);
    EXPECT_EQ(lookScheme.hbrPattern, 0);
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(lookScheme.entry[k].hbrBack != 0, !(k == 3 || k == 4 || k == 6)) << k;
}

TEST_F(Look, CtlColorSetsTheContextAlignsTheBrushAndPostsOneRepaint)
{
    RESETCOLORS();
    MemDC dc(4, 4, RGB(0, 0, 0));
    POINT origin = {0, 0};
    ClientToScreen(dlg_, &origin);
    // With the dialog at the screen's left edge, a brush origin that was never set would look
    // right.
    ASSERT_NE(origin.x, 0);
    HWND ctl = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE, 40, 30, 50, 20, dlg_, (HMENU)77, 0, nullptr);
    Drain();
    for (int k = 0; k < 7; k++)
        for (int startMode : {TRANSPARENT, OPAQUE}) {
            // Both modes are tried as a start because kind 0 must keep whichever it finds, while
            // kind 4 must end opaque and the rest transparent. From a single start, a call that
            // set nothing could pass.
            SetBkMode(dc.hdc, startMode);
            // Put back each round, so the origin read below comes from this call and not from the
            // one before.
            SetBrushOrg(dc.hdc, 0, 0);
            // The control's handle is in the low word and the kind in the high word. The posted
            // repaint must carry the same value, since CTLREPAINT finds the control and its frame
            // from it.
            LPARAM lParam = MAKELPARAM(ctl, k);
            DWORD r = CTLCOLOR(dlg_, dc.hdc, lParam);
            int wantMode = k == 0 ? startMode : k == 4 ? OPAQUE : TRANSPARENT;
            EXPECT_EQ(GetBkMode(dc.hdc), wantMode) << k;
            EXPECT_EQ(GetBkColor(dc.hdc), lookScheme.entry[k].crBack) << k;
            EXPECT_EQ(GetTextColor(dc.hdc), lookScheme.entry[k].crText) << k;
            EXPECT_EQ(LOWORD(r), lookScheme.entry[k].hbrBack) << k;
            EXPECT_EQ(HIWORD(r), 0) << k;
            DWORD org = GetBrushOrg(dc.hdc);
            // The origin is the client area's corner in screen coordinates; the cast to short
            // keeps a negative coordinate negative.
            EXPECT_EQ((short)LOWORD(org), origin.x) << k;
            EXPECT_EQ((short)HIWORD(org), origin.y) << k;
            auto posted = Drain();
            ASSERT_EQ(posted.size(), 1u) << k;
            EXPECT_EQ(posted[0].message, (UINT)WM_COMMAND);
            EXPECT_EQ(posted[0].wParam, ID_CTLREPAINT);
            EXPECT_EQ(posted[0].lParam, lParam);
        }
    // The origin follows the dialog when it moves.
    MoveWindow(dlg_, 130, 90, 300, 200, FALSE);
    Drain();
    origin = {0, 0};
    ClientToScreen(dlg_, &origin);
    CTLCOLOR(dlg_, dc.hdc, MAKELPARAM(ctl, CTLCOLOR_STATIC));
    DWORD org = GetBrushOrg(dc.hdc);
    EXPECT_EQ((short)LOWORD(org), origin.x);
    EXPECT_EQ((short)HIWORD(org), origin.y);
    // Removes the repaint this call posted, or the check for an empty queue at the end would find
    // it.
    Drain();

    // An unknown kind: nothing set, nothing posted.
    SetBkMode(dc.hdc, OPAQUE);
    // The mode and this colour are marks: kind 7 is the first number past the table, and a call
    // that touched the context would disturb them.
    SetTextColor(dc.hdc, RGB(9, 9, 9));
    EXPECT_EQ(CTLCOLOR(dlg_, dc.hdc, MAKELPARAM(ctl, 7)), 0u);
    EXPECT_EQ(GetBkMode(dc.hdc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc.hdc), RGB(9, 9, 9));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Look, CtlColorWithoutPatternStillPostsTheRepaint)
{
    hLibrary = 0;
    RESETCOLORS();
    MemDC dc(4, 4, RGB(0, 0, 0));
    for (int k : {3, 4, 6}) {
        // The zero stands for the missing pattern brush. The repaint is posted all the same, so a
        // control's frame does not depend on the pattern.
        EXPECT_EQ(CTLCOLOR(dlg_, dc.hdc, MAKELPARAM(dlg_, k)), 0u) << k;
        EXPECT_EQ(Drain().size(), 1u) << k;
    }
}

TEST_F(Look, CtlRepaintFramesTheControlThatAskedAndNothingElse)
{
    HWND edit = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE, 20, 20, 40, 12, dlg_, (HMENU)8023, 0, nullptr);
    ASSERT_NE(edit, 0);
    // Fills the client area with blue, a colour no frame uses, so untouched pixels can be told
    // from drawn ones.
    auto fill = [&](HWND w) {
        HDC hdc = GetDC(w);
        RECT rc;
        GetClientRect(w, &rc);
        HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(hdc, &rc, br);
        DeleteObject(br);
        ReleaseDC(w, hdc);
    };
    auto pixel = [&](HWND w, int x, int y) {
        HDC hdc = GetDC(w);
        COLORREF c = GetPixel(hdc, x, y);
        ReleaseDC(w, hdc);
        return c;
    };
    fill(edit);
    int objects = GdiObjectCount();
    CTLREPAINT(dlg_, ID_CTLREPAINT, MAKELPARAM(edit, CTLCOLOR_EDIT));
    EXPECT_EQ(GdiObjectCount(), objects);
    // The control is 40 x 12, so its last column is 39 and its last row 11. The left corners are
    // shadow and the right ones white; (5, 5) lies inside the frame and stays blue.
    EXPECT_EQ(pixel(edit, 0, 0), kShadow);
    EXPECT_EQ(pixel(edit, 39, 0), RGB(255, 255, 255));
    EXPECT_EQ(pixel(edit, 0, 11), kShadow);
    EXPECT_EQ(pixel(edit, 39, 11), RGB(255, 255, 255));
    EXPECT_EQ(pixel(edit, 5, 5), RGB(0, 0, 255));

    // Buttons and unknown kinds get no frame.
    fill(edit);
    CTLREPAINT(dlg_, ID_CTLREPAINT, MAKELPARAM(edit, CTLCOLOR_BTN));
    CTLREPAINT(dlg_, ID_CTLREPAINT, MAKELPARAM(edit, 7));
    EXPECT_EQ(pixel(edit, 0, 0), RGB(0, 0, 255));

    // A window inside a control (as a combo box's own field is) is no child of the dialog by
    // its id: nothing is drawn.
    HWND inner = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE, 2, 2, 20, 8, edit, (HMENU)1001, 0, nullptr);
    fill(inner);
    CTLREPAINT(dlg_, ID_CTLREPAINT, MAKELPARAM(inner, CTLCOLOR_EDIT));
    EXPECT_EQ(pixel(inner, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(Look, BitmapButtonWithoutItsFaceBeepsOncePerPaintAndDrawsNothing)
{
    HWND button = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 63, 39, dlg_, (HMENU)1, 0, nullptr);
    MemDC dc(63, 39, RGB(0, 0, 255));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 1;
    dis.hwndItem = button;
    dis.hDC = dc.hdc;
    int objects = GdiObjectCount();

    hLibrary = 0;  // the library did not load
    // The focused and selected states must also end in a single beep, not one for each face that
    // was tried.
    for (UINT state : {0u, (UINT)ODS_FOCUS, (UINT)ODS_SELECTED}) {
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        DRAWBMBUTTON(&dis);
        EXPECT_EQ(Beeps(), 1) << state;
    }
    hLibrary = library_;
    dis.CtlID = 4;  // an id without faces
    DRAWBMBUTTON(&dis);
    EXPECT_EQ(Beeps(), 1);
    // None of the draw action bits, which are 1, 2 and 4, is set in this value.
    dis.itemAction = 0x08;  // nothing to draw: no beep either
    DRAWBMBUTTON(&dis);
    EXPECT_EQ(Beeps(), 0);

    EXPECT_EQ(GdiObjectCount(), objects);
    // The assertion stops at the first changed pixel instead of reporting up to 63 * 39 = 2457 of
    // them.
    for (int y = 0; y < 39; y++)
        for (int x = 0; x < 63; x++)
            ASSERT_EQ(GetPixel(dc.hdc, x, y), RGB(0, 0, 255)) << x << "," << y;
}

}  // namespace
