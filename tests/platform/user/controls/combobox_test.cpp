// Combo boxes: the current entry and the edit field, room, the drop-down list and its keys.
#include <gtest/gtest.h>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Exercises combo boxes with an edit field, made with kQueueStyle, and drop-down lists without
// one. Add, Cur and Dropped wrap the messages, and the tests compare views that must agree: the
// current index, the text shown and the notifications recorded by the host. Changes made by
// message are not notified, and a move in the open list counts only once it is accepted. The
// DropDown fixture begins with a closed, focused combo box whose first entry is current.
constexpr DWORD kQueueStyle = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

// The results are ignored, so a full list would go unnoticed here; the test for running out of
// room sends CB_ADDSTRING itself.
void Add(HWND cb, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

LRESULT Cur(HWND cb) { return SendMessage(cb, CB_GETCURSEL, 0, 0); }
bool Dropped(HWND cb) { return SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) != 0; }

TEST(ComboBox, SetCurSelPutsTheTextIntoTheEditFieldAndDeletionLeavesNone) {
    Host host;
    HWND cb = host.Make("combobox", "", kQueueStyle, 10, 10, 200, 120, 2000);
    ASSERT_NE(cb, 0);
    HWND edit = ChildOfClass(cb, "edit");
    ASSERT_NE(edit, 0);
    EXPECT_EQ(GetDlgItem(host.hwnd(), 1001), 0) << "the edit part is no child of the dialog";
    EXPECT_EQ(GetDlgItem(host.hwnd(), 1000), 0) << "nor is the list";
    EXPECT_EQ(GetDlgItem(host.hwnd(), 2000), cb);

    Add(cb, {"letter.txt", "notes.txt", "readme.txt"});
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Cur(cb), CB_ERR) << "adding makes nothing current";
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(edit), "notes.txt");
    EXPECT_EQ(Text(cb), "notes.txt");
    EXPECT_EQ(Cur(cb), 1);

    // The result is the number of entries left, 3 - 1 = 2. The deleted entry was the current one,
    // so none is current afterwards.
    EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(Cur(cb), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 2);
    char buf[64] = {};
    SendMessage(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "readme.txt");

    // The index follows its entry: readme.txt is current at 1, moves to 0 when letter.txt before
    // it goes, and is back at 1 once first.txt is put in front.
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    SendMessage(cb, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(Cur(cb), 0) << "deleting an earlier entry keeps the current one";
    SendMessage(cb, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first.txt"));
    EXPECT_EQ(Cur(cb), 1);

    // Clearing with -1 works and still returns CB_ERR, so the result alone does not tell it from a
    // failure.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Cur(cb), CB_ERR);
    EXPECT_EQ(Text(edit), "");
    // Makes an entry current first, so that the bad index has something to clear; only two entries
    // are left, and 7 is past them.
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(Cur(cb), CB_ERR) << "an index past the end also clears";

    // The changes so far all came by message, and none of them may look like the user's choice.
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 0);
    EXPECT_EQ(host.Notifications(cb, CBN_EDITCHANGE), 0) << "only the user's typing is an edit change";
    SetFocus(cb);
    // The combo box hands the focus on to its edit field, which is where the keys go.
    EXPECT_EQ(GetFocus(), edit);
    Type(edit, "x");
    EXPECT_EQ(host.Notifications(cb, CBN_EDITCHANGE), 1);
    SetWindowText(cb, "other.txt");
    EXPECT_EQ(Text(edit), "other.txt");
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(cb), "");
}

TEST(ComboBox, SortedEntriesAndRunningOutOfRoom) {
    Host host;
    HWND sorted = host.Make("combobox", "", CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 200, 120, 2001);
    Add(sorted, {"pear", "Apple", "banana"});
    SendMessage(sorted, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(sorted), "Apple");
    // Sorting ignores case and gives Apple, banana, pear. The search ignores it too, and starting
    // after -1 it covers the list from the top, so "BAN" finds index 1.
    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BAN")), 1);

    HWND cb = host.Make("combobox", "", kQueueStyle, 10, 40, 200, 120, 2000);
    const std::string big(1000, 'q');
    LRESULT r = 0;
    // The bound of 1000 in the loop ends it even if room never runs out; the check that `added`
    // stayed below 1000 then fails.
    int added = 0;
    while (added < 1000 && (r = SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(big.c_str()))) >= 0) ++added;
    EXPECT_EQ(r, CB_ERRSPACE);
    EXPECT_LT(added, 1000);
    // The refused string leaves no entry behind, and the one failure is notified once.
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), added);
    EXPECT_EQ(host.Notifications(cb, CBN_ERRSPACE), 1);
}

TEST(ComboBox, LimitTextLimitsTheEditField) {
    Host host;
    HWND cb = host.Make("combobox", "", kQueueStyle, 10, 10, 200, 120, 2000);
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 4, 0), TRUE);
    HWND edit = ChildOfClass(cb, "edit");
    // The limit holds for typing: the first four characters go in, and e and f are dropped.
    Type(edit, "abcdef");
    EXPECT_EQ(Text(cb), "abcd");
    HWND list = host.Make("combobox", "", CBS_DROPDOWNLIST, 10, 40, 200, 120, 2001);
    EXPECT_EQ(SendMessage(list, CB_LIMITTEXT, 4, 0), CB_ERR) << "a drop-down list has no edit field";
}

class DropDown : public ::testing::Test {
protected:
    void SetUp() override {
        other = host.Make("button", "Ok", BS_PUSHBUTTON, 300, 10, 60, 24, 1);
        cb = host.Make("combobox", "", kQueueStyle, 10, 10, 200, 120, 2000);
        edit = ChildOfClass(cb, "edit");
        Add(cb, {"a.txt", "b.txt", "c.txt"});
        SendMessage(cb, CB_SETCURSEL, 0, 0);
        SetFocus(cb);
        // Drops what the setup itself caused, so that each test counts its notifications from
        // zero.
        host.Clear();
    }
    // The dropped list holds the mouse capture, so that a click anywhere reaches it.
    HWND List() const { return GetCapture(); }

    Host host;
    HWND other = 0, cb = 0, edit = 0;
};

TEST_F(DropDown, F4OpensAndEnterTakesTheHighlightedEntry) {
    Keys(edit, {VK_F4});
    ASSERT_TRUE(Dropped(cb));
    EXPECT_EQ(host.Notifications(cb, CBN_DROPDOWN), 1);
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE) << "Enter and Esc go to the list";
    Keys(edit, {VK_DOWN});
    EXPECT_EQ(Text(edit), "a.txt") << "moving in the open list does not change the field yet";
    Keys(edit, {VK_RETURN});
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 1);
    EXPECT_EQ(Text(edit), "b.txt");
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 1);
    // Once the list is closed the field stops claiming Enter and Esc, and the dialog can use them
    // for its own buttons again.
    EXPECT_FALSE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(DropDown, AltDownOpensAndEscClosesWithoutChange) {
    // Alt+Down arrives as WM_SYSKEYDOWN; bit 29 of lParam, 0x20000000, says that Alt is held, and
    // the 1 is the repeat count.
    SendMessage(edit, WM_SYSKEYDOWN, VK_DOWN, static_cast<LPARAM>(0x20000001L));
    ASSERT_TRUE(Dropped(cb));
    // Moves the highlight from a.txt to c.txt, a move that Esc then has to throw away.
    Keys(edit, {VK_DOWN, VK_DOWN});
    Keys(edit, {VK_ESCAPE});
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 0);
    EXPECT_EQ(Text(edit), "a.txt");
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 0);
    // F4 on an open list closes it as a pick.
    Keys(edit, {VK_F4});
    Keys(edit, {VK_DOWN});
    Keys(edit, {VK_F4});
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Text(edit), "b.txt");
}

TEST_F(DropDown, ClickOnTheButtonOpensAndAClickOnAnEntryPicksIt) {
    RECT rc{};
    GetClientRect(cb, &rc);
    // Three pixels from the right edge at half height is on the arrow button.
    SendMessage(cb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right - 3, rc.bottom / 2));
    ASSERT_TRUE(Dropped(cb));
    HWND list = List();
    ASSERT_NE(list, 0);
    // The capture must belong to the list, not to the combo box that got the click.
    ASSERT_NE(list, cb);
    // Releasing over the button leaves the list open for a click.
    SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 3, -rc.bottom / 2));
    // The release had a negative y because the coordinates are the list's own and the button lies
    // above its top edge.
    EXPECT_TRUE(Dropped(cb));
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // One pixel below the top of entry 2 hits it whatever the height of a row.
    Click(list, 4, item.top + 1);
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 2);
    EXPECT_EQ(Text(edit), "c.txt");
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 1);
}

TEST_F(DropDown, AClickElsewhereOrLosingTheFocusCloses) {
    Keys(edit, {VK_F4});
    HWND list = List();
    ASSERT_NE(list, 0);
    Keys(edit, {VK_DOWN});
    // The point lies above and to the left of the list, which gets the click through the capture.
    // The highlight had moved to b.txt, but closing this way does not take it.
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-40, -60));
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 0);
    Keys(edit, {VK_F4});
    ASSERT_TRUE(Dropped(cb));
    SetFocus(other);
    EXPECT_FALSE(Dropped(cb));
    // Had the closed list kept the capture, it would go on receiving the mouse in place of other
    // windows.
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(DropDown, ArrowsOnAClosedComboChangeTheEntryAtOnce) {
    Keys(edit, {VK_DOWN});
    EXPECT_EQ(Cur(cb), 1);
    EXPECT_EQ(Text(edit), "b.txt");
    // From index 1 the first Up gives 0 and the second has nowhere to go, so with the Down before
    // there are two changes.
    Keys(edit, {VK_UP, VK_UP});
    EXPECT_EQ(Cur(cb), 0);
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 2) << "the second Up changed nothing";

    HWND dl = host.Make("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 60, 200, 120, 2001);
    Add(dl, {"Default", "Draft", "Proof"});
    SetFocus(dl);
    // Without an edit field the combo box keeps the focus and handles the keys itself.
    EXPECT_EQ(GetFocus(), dl);
    Keys(dl, {VK_END});
    EXPECT_EQ(Text(dl), "Proof");
    // The search for "d" starts after Proof, the last entry, and wraps round to Default, ignoring
    // case.
    Type(dl, "d");
    EXPECT_EQ(Text(dl), "Default");
    EXPECT_EQ(host.Notifications(dl, CBN_SELCHANGE), 2);
    SendMessage(dl, WM_SYSKEYDOWN, VK_DOWN, static_cast<LPARAM>(0x20000001L));
    EXPECT_TRUE(Dropped(dl));
    Keys(dl, {VK_ESCAPE});
    EXPECT_FALSE(Dropped(dl));
}

}  // namespace
