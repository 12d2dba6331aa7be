// Every control asks its parent for colours before it paints, names itself and its kind, and paints
// with the brush it gets.
#include <gtest/gtest.h>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Checks both halves of the WM_CTLCOLOR exchange: the host's record shows which control asked and
// under which kind, and a pixel read back shows that the answer was used. AnswerColours makes the
// host reply with a given brush, here teal; without one the controls must fall back to the system
// colours. Each case names a pixel that text, borders and arrows leave to the background.
const COLORREF kTeal = RGB(0, 128, 128);

struct Case {
    const char* cls;
    DWORD style;
    const char* text;
    int w, h;
    // The combo box is listed with the list box kind, as there is no CTLCOLOR value of its own.
    int kind;
    int px, py;  // a pixel painted with the background brush
};

TEST(CtlColor, EachControlAsksBeforePaintingAndUsesTheBrush) {
    Host host;
    HBRUSH teal = CreateSolidBrush(kTeal);
    host.AnswerColours(teal);
    const Case cases[] = {
        {"button", BS_PUSHBUTTON, "Ok", 60, 24, CTLCOLOR_BTN, 0, 0},  // the cut corner
        {"button", BS_AUTOCHECKBOX, "Italic", 100, 16, CTLCOLOR_BTN, 99, 0},
        {"button", BS_GROUPBOX, "Tabs", 100, 50, CTLCOLOR_BTN, 7, 1},
        {"static", SS_LEFT, "Device:", 100, 16, CTLCOLOR_STATIC, 99, 15},
        {"edit", ES_AUTOHSCROLL, "abc", 100, 20, CTLCOLOR_EDIT, 99, 19},
        {"listbox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, "", 100, 50, CTLCOLOR_LISTBOX, 99, 49},  // not rounded to entries
        {"combobox", CBS_DROPDOWNLIST, "", 100, 80, CTLCOLOR_LISTBOX, 2, 2},
        {"scrollbar", SBS_VERT, "", 16, 100, CTLCOLOR_SCROLLBAR, 8, 60},
    };
    for (const Case& c : cases) {
        HWND w = host.Make(c.cls, c.text, c.style, 10, 10, c.w, c.h, 100);
        ASSERT_NE(w, 0) << c.cls;
        // Drops the requests made during creation, so that asked[0] belongs to the repaint forced
        // next.
        host.Clear();
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
        auto asked = host.Of(WM_CTLCOLOR);
        ASSERT_FALSE(asked.empty()) << c.cls << " " << c.style;
        // The low word of lParam is the asking window, the high word its kind, and wParam the
        // display context it will paint with.
        EXPECT_EQ(LOWORD(asked[0].lParam), w) << c.cls;
        EXPECT_EQ(HIWORD(asked[0].lParam), c.kind) << c.cls;
        EXPECT_NE(asked[0].wParam, 0) << c.cls << " sent no display context";
        HDC dc = GetDC(w);
        EXPECT_EQ(GetPixel(dc, c.px, c.py), kTeal) << c.cls << " " << c.style << " did not paint with the brush";
        ReleaseDC(w, dc);
        DestroyWindow(w);
    }
    // The host must stop handing out the brush before it is deleted.
    host.AnswerColours(0);
    DeleteObject(teal);
}

TEST(CtlColor, TheEditPartOfAComboBoxAsksTheDialogInItsOwnName) {
    Host host;
    HWND cb = host.Make("combobox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 10, 150, 100, 2000);
    HWND edit = ChildOfClass(cb, "edit");
    ASSERT_NE(edit, 0);
    host.Clear();
    InvalidateRect(cb, nullptr, TRUE);
    UpdateWindow(cb);
    // The edit field is a window of its own with its own paint, so it is invalidated and updated
    // separately.
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    bool combo = false, part = false;
    for (const Sent& s : host.Of(WM_CTLCOLOR)) {
        // Both windows' requests are in one record; the flags gather them without asking for an
        // order.
        combo |= LOWORD(s.lParam) == cb && HIWORD(s.lParam) == CTLCOLOR_LISTBOX;
        part |= LOWORD(s.lParam) == edit && HIWORD(s.lParam) == CTLCOLOR_EDIT;
    }
    EXPECT_TRUE(combo) << "the combo box asks with the list box kind for itself";
    EXPECT_TRUE(part) << "its edit field's request reaches the dialog";
}

TEST(CtlColor, AZeroAnswerMeansTheDefaultColours) {
    Host host;  // DefWindowProc answers
    HWND e = host.Make("edit", "", ES_AUTOHSCROLL, 10, 10, 100, 20, 8023);
    InvalidateRect(e, nullptr, TRUE);
    UpdateWindow(e);
    HDC dc = GetDC(e);
    // The last pixel of an empty 100 by 20 field cannot be covered by text, so it shows the plain
    // background.
    EXPECT_EQ(GetPixel(dc, 99, 19), GetSysColor(COLOR_WINDOW));
    ReleaseDC(e, dc);
}

}  // namespace
