// Single-line edit fields: selection and caret keys, typing over a selection, limits, clipboard.
#include <gtest/gtest.h>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Sends keys, characters and edit messages straight to an edit control, without a message loop,
// and compares its text and selection after each step. Sel reads the selection as one packed
// value, start in the low word and end in the high word, and Range builds the expected value in
// the same form, so one comparison covers both ends. Equal ends mean a bare caret. Notifications
// are counted through the Host that is the control's parent.
DWORD Sel(HWND e) { return static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0)); }
DWORD Range(int a, int b) { return static_cast<DWORD>(MAKELONG(a, b)); }

// Wraps the keys in a Shift press and release sent to the same control. The release has to come
// last: the step after "shift+left twice" expects a plain Left to collapse the selection rather
// than extend it.
void ShiftKeys(HWND e, std::initializer_list<WPARAM> vks) {
    SendMessage(e, WM_KEYDOWN, VK_SHIFT, 1);
    Keys(e, vks);
    SendMessage(e, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001L));
}

TEST(Edit, KeysMoveTheCaretAndExtendTheSelection) {
    Host host;
    HWND e = host.Make("edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10, 10, 200, 20, 8023);
    SetFocus(e);
    SetWindowText(e, "hello world");
    EXPECT_EQ(Sel(e), Range(0, 0));
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    EXPECT_EQ(Sel(e), Range(0, 5));
    // Forgets what setting the text may have notified, so the count below covers the typed J
    // alone. Replacing "hello" must give one EN_CHANGE, not one for the removal and another for
    // the insertion.
    host.Clear();
    Type(e, "J");
    EXPECT_EQ(Text(e), "J world");
    EXPECT_EQ(Sel(e), Range(1, 1));
    EXPECT_EQ(host.Notifications(e, EN_CHANGE), 1);

    struct Step {
        const char* what;
        void (*act)(HWND);
        const char* text;
        DWORD sel;
    };
    // Each step starts from the text and selection the previous one left, so the order matters.
    // Shift+Home from caret 5 selects 0 to 5, deleting that turns "J world" into "ld", and one
    // more Delete leaves "d". The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const Step steps[] = {
        {"end", [](HWND e) { Keys(e, {VK_END}); }, "J world", Range(7, 7)},
        {"shift+left twice", [](HWND e) { ShiftKeys(e, {VK_LEFT, VK_LEFT}); }, "J world", Range(5, 7)},
        {"left collapses", [](HWND e) { Keys(e, {VK_LEFT}); }, "J world", Range(5, 5)},
        {"shift+home", [](HWND e) { ShiftKeys(e, {VK_HOME}); }, "J world", Range(0, 5)},
        {"delete the selection", [](HWND e) { Keys(e, {VK_DELETE}); }, "ld", Range(0, 0)},
        {"delete at the caret", [](HWND e) { Keys(e, {VK_DELETE}); }, "d", Range(0, 0)},
        {"backspace at the start", [](HWND e) { Type(e, "\b"); }, "d", Range(0, 0)},
        {"right then backspace", [](HWND e) {
             Keys(e, {VK_RIGHT});
             Type(e, "\b");
         },
         "", Range(0, 0)},
        {"typing", [](HWND e) { Type(e, "abc"); }, "abc", Range(3, 3)},
        {"select all by -1", [](HWND e) { SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1)); }, "abc", Range(0, 3)},
        {"start -1 removes the selection",
         [](HWND e) { SendMessage(e, EM_SETSEL, 0, MAKELPARAM(-1, 0)); }, "abc", Range(3, 3)},
        {"ctrl+left jumps a word", [](HWND e) {
             // Typing moves the caret from 3 to 7, and Ctrl+Left takes it back to 4, the start of
             // "def". The undo step then removes all four characters at once, and the redo puts
             // the caret back at 4, not at 7.
             Type(e, " def");
             SendMessage(e, WM_KEYDOWN, VK_CONTROL, 1);
             Keys(e, {VK_LEFT});
             SendMessage(e, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001L));
         },
         "abc def", Range(4, 4)},
        {"undo takes back the last change", [](HWND e) { Type(e, "\x1a"); }, "abc", Range(3, 3)},
        {"and a second undo redoes it", [](HWND e) { SendMessage(e, EM_UNDO, 0, 0); }, "abc def", Range(4, 4)},
    };
    for (const Step& s : steps) {
        s.act(e);
        EXPECT_EQ(Text(e), s.text) << s.what;
        EXPECT_EQ(Sel(e), s.sel) << s.what;
    }
}

TEST(Edit, LimitStopsTypingAndPasting) {
    Host host;
    HWND e = host.Make("edit", "", ES_AUTOHSCROLL, 10, 10, 200, 20, 8023);
    SetFocus(e);
    SendMessage(e, EM_LIMITTEXT, 6, 0);
    Type(e, "abcdefgh");
    EXPECT_EQ(Text(e), "abcdef");
    // Two of the eight characters are refused. The test leaves open whether each refusal notifies.
    EXPECT_GE(host.Notifications(e, EN_MAXTEXT), 1);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 4));
    Type(e, "XYZ");  // two characters replaced: room for two again
    EXPECT_EQ(Text(e), "abXYef");
    // With everything selected the whole limit of 6 is free again, so ten inserted characters are
    // cut to the first six.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("0123456789"));
    EXPECT_EQ(Text(e), "012345");
    // Text set by the program is not cut to the limit.
    SetWindowText(e, "a longer text");
    EXPECT_EQ(Text(e), "a longer text");
}

// Measures with the font the control draws in. A WM_GETFONT answer of 0 means the system font,
// which a fresh DC already has, so nothing is selected then.
int TextWidth(HWND e, const std::string& s) {
    HDC dc = GetDC(e);
    HFONT font = static_cast<HFONT>(SendMessage(e, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    // GetTextExtent packs the width in the low word and the height in the high word.
    int w = LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(s.size())));
    if (old) SelectObject(dc, old);
    ReleaseDC(e, dc);
    return w;
}

TEST(Edit, WithoutHorizontalScrollingOnlyWhatFitsIsTaken) {
    Host host;
    HWND narrow = host.Make("edit", "", WS_BORDER, 10, 10, 40, 20, 8025);
    HWND scrolls = host.Make("edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 40, 20, 8023);
    const std::string typed(30, 'W');
    Type(narrow, typed);
    Type(scrolls, typed);
    std::string kept = Text(narrow);
    RECT rc{};
    GetClientRect(narrow, &rc);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_LE(TextWidth(narrow, kept), rc.right);
    // The 4 pixels allow for margins the control may keep inside its client area.
    EXPECT_GT(TextWidth(narrow, kept + "W"), rc.right - 4) << "it stops only when the next one does not fit";
    EXPECT_EQ(Text(scrolls), typed);
    // Freed room can be used again.
    Type(narrow, "\b\b");
    Type(narrow, "ii");
    EXPECT_EQ(Text(narrow).size(), kept.size());
    // A long paste keeps exactly what typing would have kept.
    SetWindowText(narrow, "");
    Type(narrow, std::string(200, 'i'));
    size_t typedFit = Text(narrow).size();
    SetWindowText(narrow, "");
    const std::string many(5000, 'i');
    SendMessage(narrow, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(many.c_str()));
    EXPECT_EQ(Text(narrow).size(), typedFit);
    // Shows that the width stopped the typing and not the end of the 200 characters; otherwise the
    // comparison with the paste would prove little.
    EXPECT_LT(typedFit, 200u);
}

TEST(Edit, ClipboardCutCopyPaste) {
    Host host;
    HWND e = host.Make("edit", "", ES_AUTOHSCROLL, 10, 10, 200, 20, 8023);
    SetFocus(e);
    SetWindowText(e, "abc");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
    Type(e, "\x03");  // Ctrl+C
    // Collapses the selection to the end, so the paste appends instead of replacing the copied
    // text with itself.
    Keys(e, {VK_END});
    Type(e, "\x16");  // Ctrl+V
    EXPECT_EQ(Text(e), "abcabc");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 2));
    // Cutting also replaces the clipboard's "abc" with "ab", which is why the last paste turns
    // "cabc" into "cabcab".
    Type(e, "\x18");  // Ctrl+X
    EXPECT_EQ(Text(e), "cabc");
    Keys(e, {VK_END});
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "cabcab");
}

TEST(Edit, AsksForTheDialogKeysItNeeds) {
    Host host;
    HWND e = host.Make("edit", "", ES_AUTOHSCROLL, 10, 10, 200, 20, 8023);
    LRESULT code = SendMessage(e, WM_GETDLGCODE, 0, 0);
    // Masked to the three flags, so further flags in the answer do not fail the test.
    EXPECT_EQ(code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    EXPECT_FALSE(code & DLGC_WANTMESSAGE) << "Enter and Esc stay the dialog's";
}

}  // namespace
