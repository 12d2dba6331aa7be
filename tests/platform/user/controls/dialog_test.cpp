// The controls inside a dialog: what the dialog manager's keys do to them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Creates a modeless dialog from the "Keys" template for each test and feeds it single messages
// through IsDialogMessage, so the dialog manager decides what reaches the controls. Clicks that
// come back as WM_COMMAND land in g_commands, which the tests read to tell whether the dialog was
// ended or cancelled. SetUp empties that vector before creating the dialog, and selects "a.txt" so
// that later key steps start from entry 0.
std::vector<int> g_commands;

BOOL KeysProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return TRUE;
    // BN_CLICKED is 0, so this keeps button clicks and drops notifications with other codes, such
    // as the combo box's selection changes.
    if (msg == WM_COMMAND && HIWORD(lParam) == BN_CLICKED) g_commands.push_back(wParam);
    return FALSE;
}

class InDialog : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        dlg = CreateDialog(0, "Keys", 0, KeysProc);
        ASSERT_NE(dlg, 0);
        ShowWindow(dlg, SW_SHOW);
        cb = GetDlgItem(dlg, 2000);
        edit = ChildOfClass(cb, "edit");
        for (const char* s : {"a.txt", "b.txt", "c.txt"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessage(cb, CB_SETCURSEL, 0, 0);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and dlg is then 0.
        if (dlg) DestroyWindow(dlg);
    }
    // A key as the message loop would hand it to the dialog manager, at the focus window.
    void Key(UINT msg, WPARAM vk, LPARAM lParam = 1) {
        MSG m{};
        // Looked up again for each key, because the previous one may have moved the focus: after
        // Tab, the next character goes to the newly focused edit.
        m.hwnd = GetFocus();
        m.message = msg;
        m.wParam = vk;
        m.lParam = lParam;
        IsDialogMessage(dlg, &m);
    }
    HWND dlg = 0, cb = 0, edit = 0;
};

TEST_F(InDialog, EnterClosesADroppedListBeforeItEndsTheDialog) {
    SetFocus(cb);
    ASSERT_EQ(GetFocus(), edit);
    Key(WM_KEYDOWN, VK_F4);
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    Key(WM_KEYDOWN, VK_DOWN);
    Key(WM_KEYDOWN, VK_RETURN);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetWindowTextLength(cb), 5);
    EXPECT_EQ(Text(cb), "b.txt");
    EXPECT_TRUE(g_commands.empty()) << "the Enter belonged to the list";
    Key(WM_KEYDOWN, VK_RETURN);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], IDOK);
}

TEST_F(InDialog, EscClosesADroppedListBeforeItCancels) {
    SetFocus(cb);
    // Bit 29 in lParam says that Alt is held, and the low word is a repeat count of 1, so this is
    // Alt+Down.
    Key(WM_SYSKEYDOWN, VK_DOWN, 0x20000001L);
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    Key(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(g_commands.empty());
    Key(WM_KEYDOWN, VK_ESCAPE);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], IDCANCEL);
}

TEST_F(InDialog, TabIntoAnEditSelectsItsTextAndTabLeavesTheComboBox) {
    HWND header = GetDlgItem(dlg, 8023);
    SetWindowText(header, "Page &p");
    SetFocus(cb);
    Key(WM_KEYDOWN, VK_TAB);
    ASSERT_EQ(GetFocus(), header) << "Tab from the combo's edit part moves on in the dialog";
    EXPECT_EQ(static_cast<DWORD>(SendMessage(header, EM_GETSEL, 0, 0)), static_cast<DWORD>(MAKELONG(0, 7)));
    Key(WM_CHAR, 'x');
    EXPECT_EQ(Text(header), "x") << "typing replaces the selected text";
}

TEST_F(InDialog, ArrowsInARadioGroupCheckTheNextButton) {
    HWND proof = GetDlgItem(dlg, 8012), draft = GetDlgItem(dlg, 8013);
    SendMessage(proof, BM_SETCHECK, 1, 0);
    SetFocus(proof);
    Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(GetFocus(), draft);
    EXPECT_EQ(SendMessage(draft, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(proof, BM_GETCHECK, 0, 0), 0);
}

TEST_F(InDialog, ALabelsMnemonicEntersTheComboBox) {
    // Collapses the selection to the end of "a.txt", so the range 0 to 5 checked below can only
    // come from entering the combo box.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(5, 5));
    SetFocus(GetDlgItem(dlg, 8023));
    Key(WM_SYSCHAR, 't');
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)), static_cast<DWORD>(MAKELONG(0, 5)))
        << "entering the combo box selects its text";
}

}  // namespace
