// List boxes: sorted insertion, prefix search, deletion and the current entry, keyboard; the
// scroll bar that comes and goes over the border, and the height rounded to whole entries.
#include <gtest/gtest.h>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Checks list boxes by message: contents and search first, then keyboard and mouse, owner drawing,
// and last the geometry of the scroll bar and the height. Item, Add and Find wrap the common
// messages, and a Host parent records the notifications and draw requests that the tests count.
// Item turns a failed read into "<err>", so a bad index shows up as a mismatch instead of as an
// empty entry. The geometry tests rely on HelvList for a known entry height of 12 pixels, from
// which their numbers follow.
std::string Item(HWND lb, int i) {
    char buf[256] = {};
    LRESULT n = SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return n == LB_ERR ? "<err>" : buf;
}

void Add(HWND lb, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

// The search begins after the start index and wraps round; -1 makes it begin at the first entry.
LRESULT Find(HWND lb, int start, const char* prefix) {
    return SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix));
}

TEST(ListBox, FindStringMatchesPrefixIgnoringCaseAfterTheStartIndex) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 10, 150, 80, 8008);
    EXPECT_EQ(Find(lb, -1, "a"), LB_ERR) << "empty list";
    Add(lb, {"Courier New", "courier", "Helv", "Courier", "Arial"});
    struct Case {
        int start;
        const char* prefix;
        LRESULT found;
    };
    // The entries named Courier stand at 0, 1 and 3. Starting from 3, the search passes 4,
    // "Arial", wraps, and finds "Courier New" at 0, since a prefix is enough. "helvetica" is
    // longer than "Helv", so it matches nothing.
    const Case cases[] = {
        {-1, "courier", 0}, {0, "COURIER", 1}, {1, "courier", 3}, {3, "Courier", 0},  // wraps round
        {-1, "hel", 2},     {-1, "helvetica", LB_ERR}, {-1, "x", LB_ERR},             {2, "", 3},
        {4, "arial", 4},  // the start entry itself comes last
    };
    for (const Case& c : cases) EXPECT_EQ(Find(lb, c.start, c.prefix), c.found) << c.start << " " << c.prefix;
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("HELV")), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST(ListBox, SortedListsOrderIgnoringCase) {
    Host host;
    HWND lb = host.Make("listbox", "", LBS_STANDARD, 10, 10, 150, 80, 8005);
    Add(lb, {"TTY", "pdf", "PSCRIPT", "Cups"});
    // Adding to a sorted list returns the place the entry was sorted to, here 0, not the last
    // index.
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("apple")), 0);
    // Ordering by character code would put the capitals first: Cups, PSCRIPT, TTY, apple, pdf.
    const char* want[] = {"apple", "Cups", "pdf", "PSCRIPT", "TTY"};
    ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Item(lb, i), want[i]);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 7);
    // Index 5 is one past the end, so the call has to fail without writing to the null buffer.
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
}

TEST(ListBox, CurrentEntryFollowsInsertionsAndDeletions) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER, 10, 10, 150, 80, 31);
    Add(lb, {"10", "12", "14", "16"});
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
    // Inserting before the current entry shifts "14" from index 2 to 3, and the current index has
    // to follow it.
    SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("8"));
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3) << "the same entry stays current";
    // The result is the number of entries left, not the index deleted: five entries less "16" make
    // 4.
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 4, 0), 4);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 3, 0), 3);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR) << "deleting the current entry leaves none";
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 9, 0), LB_ERR);
    // Setting -1 clears the selection, and LB_ERR is its normal answer.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(host.Notifications(lb, LBN_SELCHANGE), 0) << "the program's own changes are not notified";
}

TEST(ListBox, KeyboardMovesTheSelectionAndTypeAheadFindsEntries) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 10, 150, 60, 8005);
    Add(lb, {"alpha", "beta", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"});
    SetFocus(lb);
    struct Step {
        const char* what;
        void (*act)(HWND);
        int cur;
    };
    // The steps build on each other. With beta at 1 and bravo at 2, a repeated "b" goes 1, 2, 1;
    // then "r" makes the prefix "br" and finds 2. "z" fits neither as an extension nor alone, so
    // the selection stays.
    const Step steps[] = {
        {"down from none", [](HWND lb) { Keys(lb, {VK_DOWN}); }, 0},
        {"up at the top", [](HWND lb) { Keys(lb, {VK_UP}); }, 0},
        {"down", [](HWND lb) { Keys(lb, {VK_DOWN, VK_DOWN}); }, 2},
        {"end", [](HWND lb) { Keys(lb, {VK_END}); }, 9},
        {"down at the end", [](HWND lb) { Keys(lb, {VK_DOWN}); }, 9},
        {"home", [](HWND lb) { Keys(lb, {VK_HOME}); }, 0},
        {"letter", [](HWND lb) { Type(lb, "b"); }, 1},
        {"same letter again moves on", [](HWND lb) { Type(lb, "b"); }, 2},
        {"and wraps", [](HWND lb) { Type(lb, "b"); }, 1},
        {"a quick second letter extends the prefix", [](HWND lb) { Type(lb, "r"); }, 2},
        {"no entry with it", [](HWND lb) { Type(lb, "z"); }, 2},
        {"home again", [](HWND lb) { Keys(lb, {VK_HOME}); }, 0},
        {"upper case", [](HWND lb) { Type(lb, "E"); }, 5},
    };
    for (const Step& s : steps) {
        s.act(lb);
        EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), s.cur) << s.what;
    }
    // Every move was notified once; keys that changed nothing were not.
    EXPECT_EQ(host.Notifications(lb, LBN_SELCHANGE), 11);

    Keys(lb, {VK_HOME});
    Type(lb, "dh");  // "dh" begins nothing: the h on its own finds hotel
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 8);

    Keys(lb, {VK_HOME});
    // Page Down from entry 0 must stop short of the last of ten entries, because a list 60 pixels
    // high cannot show them all.
    Keys(lb, {VK_NEXT});
    int page = static_cast<int>(SendMessage(lb, LB_GETCURSEL, 0, 0));
    EXPECT_GT(page, 0);
    EXPECT_LT(page, 9) << "a page is what the list shows, not the whole list";
    Keys(lb, {VK_END});
    EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0) << "the current entry is scrolled into view";
}

TEST(ListBox, MousePicksAndDoubleClickNotifies) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER | LBS_NOTIFY, 10, 10, 150, 100, 8008);
    Add(lb, {"one", "two", "three"});
    RECT item{};
    ASSERT_NE(SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    Click(lb, 5, item.top + 1);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), lb);
    EXPECT_EQ(host.Notifications(lb, LBN_SELCHANGE), 1);
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a button-down, so
    // it is sent by hand here.
    SendMessage(lb, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, item.top + 1));
    SendMessage(lb, WM_LBUTTONUP, 0, MAKELPARAM(5, item.top + 1));
    EXPECT_EQ(host.Notifications(lb, LBN_DBLCLK), 1);
    EXPECT_EQ(host.Notifications(lb, LBN_SELCHANGE), 1) << "the entry was current already";
}

TEST(ListBox, RefusesEntriesBeyondItsRoom) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER, 10, 10, 150, 100, 8008);
    const std::string big(1000, 'x');
    // The loop ends at the first negative answer; the bound of 1000 keeps it finite if nothing is
    // refused.
    LRESULT r = 0;
    int added = 0;
    while (added < 1000 && (r = SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(big.c_str()))) >= 0) ++added;
    EXPECT_EQ(r, LB_ERRSPACE);
    EXPECT_GT(added, 10);
    EXPECT_LT(added, 1000);
    // A refused entry must not be counted.
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), added);
    // The room is measured in text, not in entries, so five characters can fit where a thousand
    // did not.
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short")), added) << "a short one still fits";
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    // Emptying the list gives the room back, and the big entry goes in at index 0.
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(big.c_str())), 0);
}

// A list its owner draws from item data alone: the owner measures the entries once and draws each
// one in view with its state; the entries cost no text, so the text limit does not bind them.
TEST(ListBox, DrawnByItsOwnerFromItemDataAlone) {
    Host host;
    // Has to come before Make: the list asks for the height while it is being created.
    host.AnswerItemHeight(17);
    HWND lb = host.Make("listbox", "", WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED, 10, 10, 150, 100, 8009);
    ASSERT_EQ(host.Of(WM_MEASUREITEM).size(), 1u);
    // The last argument is a plain number kept as item data, not a pointer to text.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(SendMessage(lb, LB_ADDSTRING, 0, 1000 + i), i);
    RECT item{};
    ASSERT_NE(SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    EXPECT_EQ(item.top, 17);
    EXPECT_EQ(item.bottom, 34);
    DWORD data = 0;
    // Without text, LB_GETTEXT copies the four bytes of item data and returns 4 as the length.
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(&data)), 4);
    EXPECT_EQ(data, 1003u);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 4);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 4999, 0), 5999);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 1004), 4) << "found by its data";
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 7), LB_ERR);

    SendMessage(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    // Selection and focus are set beforehand, so the log then holds the draw requests of one full
    // repaint and no state changes.
    host.Clear();
    InvalidateRect(lb, nullptr, TRUE);
    // Paints at once through WM_PAINT, without waiting for a message loop.
    UpdateWindow(lb);
    std::vector<Sent> drawn = host.Of(WM_DRAWITEM);
    // Five whole entries of 17 pixels take 85, which fits inside the window's 100.
    ASSERT_GE(drawn.size(), 5u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const DRAWITEMSTRUCT& d = drawn[i].draw;
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(d.CtlID, 8009u);
        // Entries are drawn from the top down, so the i-th request is for entry i.
        EXPECT_EQ(d.itemID, i);
        EXPECT_EQ(d.itemData, 1000 + i);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u) << i;
        EXPECT_EQ(d.rcItem.top, static_cast<int>(i) * 17);
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 17);
    }
    // no text to search by typing
    Type(lb, "1");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
}

// An 8-point Helv list: entries 12 pixels high.
struct HelvList {
    // A negative height asks for the character height without internal leading: 8 points at 96
    // dots per inch come to about 11 pixels.
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    ~HelvList() { DeleteObject(font); }
    HWND Make(Host& host, DWORD style, int w, int h) {
        HWND lb = host.Make("listbox", "", style, 10, 10, w, h, 8005);
        // The font arrives after creation, so the list has to work out its entry height and
        // rounding again.
        SendMessage(lb, WM_SETFONT, font, FALSE);
        return lb;
    }
};

SIZE ClientOf(HWND w) {
    RECT rc{};
    GetClientRect(w, &rc);
    return {rc.right, rc.bottom};
}

SIZE WindowOf(HWND w) {
    RECT rc{};
    GetWindowRect(w, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

TEST(ListBox, ScrollBarShowsOnlyWhenTheEntriesDoNotFitAndSharesTheBorder) {
    Host host;
    HelvList helv;
    // 118 wide, room for four entries: client 48 high in a window of 50.
    HWND lb = helv.Make(host, WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 118, 50);
    Add(lb, {"one", "two"});
    UpdateWindow(lb);
    EXPECT_EQ(ClientOf(lb).cx, 116) << "two entries fit: no scroll bar";
    // Hiding the bar also clears the style bit, so the style tells whether the bar is there now.
    EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
    // Four entries of 12 fill the 48 pixels exactly, which still counts as fitting; a fifth would
    // need 60.
    Add(lb, {"three", "four"});
    EXPECT_EQ(ClientOf(lb).cx, 116) << "four still fit";
    Add(lb, {"five"});
    UpdateWindow(lb);
    // The bar lies over the border: 1 border pixel + 100 + 17 of bar.
    EXPECT_EQ(ClientOf(lb).cx, 100);
    EXPECT_EQ(ClientOf(lb).cy, 48);
    // A window DC counts from the window's own corner, border included, so column 117 and row 49
    // are the last ones of 118 by 50.
    HDC dc = GetWindowDC(lb);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // The bar covers columns 101 to 117. Its right line falls on the border, and column 116 beside
    // it must differ, or the line would look doubled.
    for (int y = 0; y < 50; ++y) {
        EXPECT_EQ(GetPixel(dc, 101, y), frame) << "the bar's left line, " << y;
        EXPECT_EQ(GetPixel(dc, 117, y), frame) << "the bar's right line is the border, " << y;
        // Inside the arrow boxes (17 high, their own lines shared with the bar's).
        bool inArrowBox = (y > 0 && y < 16) || (y > 33 && y < 49);
        if (inArrowBox) {
            EXPECT_NE(GetPixel(dc, 116, y), frame) << "one line only on the right, " << y;
        }
    }
    for (int x = 101; x < 118; ++x) {
        EXPECT_EQ(GetPixel(dc, x, 0), frame) << "top, " << x;
        EXPECT_EQ(GetPixel(dc, x, 49), frame) << "bottom, " << x;
        if (x > 101 && x < 117) {
            EXPECT_NE(GetPixel(dc, x, 1), frame) << "one line only at the top, " << x;
            EXPECT_NE(GetPixel(dc, x, 48), frame) << "one line only at the bottom, " << x;
        }
    }
    ReleaseDC(lb, dc);
    // The user can scroll it; deleting an entry takes the bar away again.
    SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
    // One line is as far as it goes: five entries with four in view leave 1 as the highest top
    // index.
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 1);
    SendMessage(lb, LB_DELETESTRING, 4, 0);
    EXPECT_EQ(ClientOf(lb).cx, 116);
    // With four entries left everything fits, so the list must return to the top or an empty row
    // would show.
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);

    // Asked to keep it, the list shows the bar disabled: grey arrows, no thumb.
    HWND kept = helv.Make(host, WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL, 118, 50);
    Add(kept, {"one", "two"});
    UpdateWindow(kept);
    EXPECT_EQ(ClientOf(kept).cx, 100);
    dc = GetWindowDC(kept);
    int grey = 0, black = 0;
    for (int y = 1; y < 16; ++y)  // inside the up arrow's box
        for (int x = 102; x < 117; ++x) {
            // Each comparison adds 0 or 1, so these count pixels. An enabled arrow would show in
            // the button text colour, hence the demand for none of it.
            grey += GetPixel(dc, x, y) == GetSysColor(COLOR_GRAYTEXT);
            black += GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT);
        }
    ReleaseDC(kept, dc);
    EXPECT_GT(grey, 5);
    EXPECT_EQ(black, 0);
}

TEST(ListBox, HeightRoundsDownToWholeEntries) {
    Host host;
    HelvList helv;
    HWND lb = helv.Make(host, WS_BORDER | LBS_NOTIFY, 100, 63);
    EXPECT_EQ(WindowOf(lb).cy, 62);  // client 61 holds 5 entries of 12: 60
    EXPECT_EQ(ClientOf(lb).cy, 60);
    // Another font rounds again from the height asked for, not from the rounded one.
    SendMessage(lb, WM_SETFONT, 0, FALSE);  // the 16-pixel system font: 3 entries
    // The client height asked for was 61, which holds three entries of 16.
    EXPECT_EQ(ClientOf(lb).cy, 48);
    SendMessage(lb, WM_SETFONT, helv.font, FALSE);
    // Rounding from the 48 just set would give four entries; 60 shows that the requested 61 was
    // kept.
    EXPECT_EQ(ClientOf(lb).cy, 60);
    MoveWindow(lb, 10, 10, 100, 40, TRUE);
    // 40 less two border pixels is 38, room for three entries of 12.
    EXPECT_EQ(ClientOf(lb).cy, 36);
    // Lower than one entry, it stays as asked; without rounding it keeps any height.
    MoveWindow(lb, 10, 10, 100, 9, TRUE);
    EXPECT_EQ(WindowOf(lb).cy, 9);
    HWND free = helv.Make(host, WS_BORDER | LBS_NOINTEGRALHEIGHT, 100, 63);
    // With LBS_NOINTEGRALHEIGHT the same request that gave 62 above stays at 63.
    EXPECT_EQ(WindowOf(free).cy, 63);
}

}  // namespace
