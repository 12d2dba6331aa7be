// The dialog manager: focus on opening, Tab and arrows, mnemonics, Enter and Esc, the default push
// button, modal dialogs and their owner, dialog units, the dialog's own background colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/driver.h"
#include "platform/kernel/eventlog.h"
#include "tests/platform/user/probe.h"

namespace {

// Runs modal dialogs from templates and drives them from inside, since DialogBox does not return
// until the dialog has ended. A test puts its steps in init, which Proc calls on WM_INITDIALOG;
// there they are queued with probe::WhenIdle and run one after another as the dialog's message
// loop falls idle. The last step posts command 999, which ends the dialog. Commands collect here
// and focus changes in the probe log, and both are mostly compared once DialogBox has returned.
// The colour test uses its own procedure and record in the same way.
struct DialogRun {
    std::vector<std::pair<int, int>> commands;  // id, notification
    std::function<void(HWND)> init;
    HWND dlg = 0;
};
// Proc gets no argument that leads to the test, so it goes through this pointer. It keeps pointing
// at the fixture's r, which tests reset in place with r = {}.
DialogRun* run = nullptr;

BOOL Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        run->dlg = h;
        if (run->init) run->init(h);
        return TRUE;
    case WM_COMMAND:
        // Recorded before the check for 999, so the closing command is in the list too: End(dlg,
        // 42) arrives as wp 999 and lp 42, is stored as {999, 0} and ends the dialog with 42.
        run->commands.push_back({wp, HIWORD(lp)});
        if (wp == 999) EndDialog(h, static_cast<int>(lp));
        return TRUE;
    default: return FALSE;
    }
}

// Posted, not sent, so the step that calls it finishes before the dialog starts to end.
void End(HWND dlg, int result) { PostMessage(dlg, WM_COMMAND, 999, result); }

// The cast restores the sign of a 16-bit id: 65535 comes back as -1.
int Id(HWND h) { return static_cast<int16_t>(GetDlgCtrlID(h)); }

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        probe::Register();
        probe::Clear();
        r = {};
        run = &r;
    }
    DialogRun r;
};

TEST_F(Dialogs, TabAndShiftTabVisitTheTabStopsInTemplateOrderSkippingDisabledAndHidden) {
    std::vector<int> forward, backward;
    r.init = [&](HWND) {
        probe::WhenIdle([&] {
            forward.push_back(Id(GetFocus()));
            // There are six tab stops and the focus starts on 1, so the sixth Tab wraps round to
            // 1. Shift+Tab then goes backwards over the same seam to 8012.
            for (int i = 0; i < 6; ++i) probe::Key(VK_TAB);
        });
        probe::WhenIdle([&] {
            forward.push_back(Id(GetFocus()));
            probe::Key(VK_TAB, display::kShift);
        });
        probe::WhenIdle([&] {
            backward.push_back(Id(GetFocus()));
            End(r.dlg, 1);
        });
    };
    // The probes log focus changes, which gives the whole path.
    EXPECT_EQ(DialogBox(0, "keys", 0, Proc), 1);
    std::vector<std::string> focus;
    // Keeps the focus entries and cuts the six characters of ":focus", so "8012:focus" becomes
    // "8012".
    for (auto& s : probe::Log())
        if (s.size() > 6 && s.substr(s.size() - 6) == ":focus") focus.push_back(s.substr(0, s.size() - 6));
    EXPECT_EQ(focus, (std::vector<std::string>{"1", "8", "2", "2000", "8020", "8012", "1", "8012"}));
    EXPECT_EQ(forward, (std::vector<int>{1, 1}));
    EXPECT_EQ(backward, std::vector<int>{8012});
}

TEST_F(Dialogs, ArrowsMoveWithinAGroupAndPressRadioButtons) {
    std::vector<int> seen;
    r.init = [&](HWND) {
        probe::WhenIdle([&] { probe::Key(VK_RIGHT); });                       // Ok -> All
        probe::WhenIdle([&] { seen.push_back(Id(GetFocus())); probe::Key(VK_LEFT); probe::Key(VK_LEFT); });
        // The log is cleared after SetFocus, so it holds just what the Down key causes: 8013 gets
        // the focus first and is then clicked.
        probe::WhenIdle([&] { seen.push_back(Id(GetFocus())); SetFocus(GetDlgItem(r.dlg, 8012)); probe::Clear(); probe::Key(VK_DOWN); });
        probe::WhenIdle([&] { seen.push_back(Id(GetFocus())); End(r.dlg, 0); });
    };
    DialogBox(0, "KEYS", 0, Proc);
    // Left twice from All wraps past Ok to the field at the end of the first group.
    EXPECT_EQ(seen, (std::vector<int>{8, 2000, 8013}));
    EXPECT_EQ(probe::Log(), (std::vector<std::string>{"8013:focus", "8013:click"}));
}

TEST_F(Dialogs, MnemonicsPressButtonsAndLabelsMoveToTheFieldAfterThem) {
    // The focus is the id that holds it after the keys. Pressing a push button by its mnemonic
    // leaves it on 1, where the dialog opened.
    struct Case {
        std::function<void()> keys;
        std::vector<std::pair<int, int>> commands;
        int focus;
    };
    const Case cases[] = {
        {[] { probe::Key('A', display::kAlt); }, {{8, BN_CLICKED}}, 1},  // Alt+letter on a button
        {[] { probe::Char("c"); }, {{2, BN_CLICKED}}, 1},                 // a plain letter where no field wants it
        {[] { probe::Key('T', display::kAlt); }, {}, 2000},               // the label's mnemonic
        {[] { probe::Key('R', display::kAlt); }, {}, 8013},               // a radio button is focused and pressed
        {[] { probe::Key('Q', display::kAlt); }, {}, 1},                  // nothing has it
    };
    for (const Case& c : cases) {
        // Drops the commands and the init of the case before; DialogBox is run afresh for each
        // case.
        r = {};
        probe::Clear();
        int focus = 0;
        r.init = [&](HWND) {
            probe::WhenIdle([&] { c.keys(); });
            probe::WhenIdle([&] { focus = Id(GetFocus()); End(r.dlg, 0); });
        };
        DialogBox(0, "KEYS", 0, Proc);
        // Takes out the command that End posted, leaving what the keys caused.
        r.commands.erase(std::remove_if(r.commands.begin(), r.commands.end(), [](auto& p) { return p.first == 999; }),
                         r.commands.end());
        EXPECT_EQ(r.commands, c.commands);
        EXPECT_EQ(focus, c.focus);
    }
    // The field got its whole text selected when the label sent the focus there; typed letters go to it.
    r = {};
    probe::Clear();
    r.init = [&](HWND) {
        probe::WhenIdle([&] { probe::Key('T', display::kAlt); });
        probe::WhenIdle([&] { probe::Char("x"); });
        probe::WhenIdle([&] { End(r.dlg, 0); });
    };
    DialogBox(0, "KEYS", 0, Proc);
    // The selection is set before the focus arrives, and the letter comes last, in a step of its
    // own.
    EXPECT_EQ(probe::Log(), (std::vector<std::string>{"1:focus", "2000:setsel", "2000:focus", "2000:char x"}));
    EXPECT_EQ(r.commands.size(), 1u);  // only the end
}

TEST_F(Dialogs, EnterIsTheDefaultButtonOrIdOkAndEscIsCancel) {
    r.init = [&](HWND) {
        // Both keys fit in one step because Proc merely records IDOK and IDCANCEL; neither closes
        // the dialog.
        probe::WhenIdle([&] { probe::Key(VK_RETURN); probe::Key(VK_ESCAPE); });
        probe::WhenIdle([&] { End(r.dlg, 0); });
    };
    DialogBox(0, "KEYS", 0, Proc);
    // Guards the two index accesses below.
    ASSERT_GE(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0], (std::pair<int, int>{IDOK, BN_CLICKED}));
    EXPECT_EQ(r.commands[1], (std::pair<int, int>{IDCANCEL, BN_CLICKED}));
}

TEST_F(Dialogs, DefaultPushButtonAnswersDmGetDefIdAndFollowsTheFocus) {
    LRESULT def = 0, afterSet = 0;
    bool goDefault = false, helpDefaultWhileFocused = false, goBackAfter = false;
    r.init = [&](HWND dlg) {
        def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        probe::WhenIdle([&] {
            // The low four bits of a button's style hold its type, so the mask leaves out the
            // other style bits before the comparison.
            goDefault = (GetWindowLong(GetDlgItem(r.dlg, 5), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
            SetFocus(GetDlgItem(r.dlg, 3));  // a push button with the focus is the default for now
            helpDefaultWhileFocused = (GetWindowLong(GetDlgItem(r.dlg, 3), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
            probe::Key(VK_RETURN);
        });
        probe::WhenIdle([&] {
            // Moving on to 100 hands the default back to 5, and Enter now presses 5 where it
            // pressed 3 a step earlier.
            SetFocus(GetDlgItem(r.dlg, 100));
            goBackAfter = (GetWindowLong(GetDlgItem(r.dlg, 5), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
            probe::Key(VK_RETURN);
        });
        probe::WhenIdle([&] {
            // Changes the default without moving the focus, so the third Enter gives 2 and the
            // clicks read 3, 5, 2.
            SendMessage(r.dlg, DM_SETDEFID, 2, 0);
            afterSet = SendMessage(r.dlg, DM_GETDEFID, 0, 0);
            probe::Key(VK_RETURN);
        });
        probe::WhenIdle([&] { End(r.dlg, 0); });
    };
    DialogBox(0, "DEFS", 0, Proc);
    // The id is in the low word and the DC_HASDEFID flag in the high word.
    EXPECT_EQ(def, MAKELRESULT(5, DC_HASDEFID));
    EXPECT_TRUE(goDefault);
    EXPECT_TRUE(helpDefaultWhileFocused);
    EXPECT_TRUE(goBackAfter);
    EXPECT_EQ(afterSet, MAKELRESULT(2, DC_HASDEFID));
    std::vector<int> ids;
    for (auto& c : r.commands)
        if (c.first != 999 && c.second == BN_CLICKED) ids.push_back(c.first);
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 2}));
}

TEST_F(Dialogs, WithoutADefaultButtonDmGetDefIdIsZero) {
    // The answer travels out as the dialog's result. Any default button would make it nonzero, as
    // the flag in the high word would be set.
    r.init = [&](HWND dlg) { End(dlg, static_cast<int>(SendMessage(dlg, DM_GETDEFID, 0, 0))); };
    EXPECT_EQ(DialogBox(0, "KEYS", 0, Proc), 0);
}

TEST_F(Dialogs, ModalDialogDisablesItsOwnerAndGivesItBackActive) {
    HWND owner = 0;
    // Both start at the value that fails, so a step that never ran cannot pass for a correct
    // answer.
    bool enabledInside = true, ownerActiveInside = true;
    r.init = [&](HWND) {
        probe::WhenIdle([&] {
            enabledInside = IsWindowEnabled(owner);
            ownerActiveInside = GetActiveWindow() == owner;
            End(r.dlg, 42);
        });
    };
    // The owner is made with the same Proc, which would run init for it as well. It is set aside
    // until the owner exists and put back for the modal dialog.
    auto modalInit = r.init;
    r.init = nullptr;
    owner = CreateDialog(0, "PLAIN", 0, Proc);
    ASSERT_NE(owner, 0);
    ShowWindow(owner, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), owner);
    r = {};
    r.init = modalInit;
    EXPECT_EQ(DialogBox(0, "PLAIN", owner, Proc), 42);
    EXPECT_FALSE(enabledInside);
    EXPECT_FALSE(ownerActiveInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // The owner is modeless, so no EndDialog removes it.
    DestroyWindow(owner);
}

TEST_F(Dialogs, UnitsComeFromTheTemplateFontAndItemsKeepTheirIds) {
    RECT client{}, ok{};
    DWORD units = 0;
    r.init = [&](HWND dlg) {
        GetClientRect(dlg, &client);
        GetWindowRect(GetDlgItem(dlg, 1), &ok);
        // Four horizontal and eight vertical dialog units make one base unit, so mapping this
        // rectangle yields the base width and height in pixels.
        RECT one{0, 0, 4, 8};
        MapDialogRect(dlg, &one);
        units = MAKELONG(one.right, one.bottom);
        End(dlg, 0);
    };
    DialogBox(0, "PLAIN", 0, Proc);
    int bx = LOWORD(units), by = HIWORD(units);
    // With a base of zero the expected sizes below would all be zero as well.
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    // The template is 100 by 50 units and its button 30 by 14. A base of 8 by 16 pixels would give
    // a client area of 200 by 100 and a button of 60 by 28.
    EXPECT_EQ(client.right, 100 * bx / 4);
    EXPECT_EQ(client.bottom, 50 * by / 8);
    EXPECT_EQ(ok.right - ok.left, 30 * bx / 4);
    EXPECT_EQ(ok.bottom - ok.top, 14 * by / 8);
}

// What ColourProc saw: each window that asked for colours with the kind of request, and the pixel
// read from the painted dialog. The test supplies the brush and owns it.
struct ColourRun {
    std::vector<std::pair<HWND, int>> asks;
    HBRUSH brush = 0;
    COLORREF pixel = 0;
};
ColourRun* colours = nullptr;

BOOL ColourProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CTLCOLOR) {
        colours->asks.push_back({static_cast<HWND>(LOWORD(lp)), HIWORD(lp)});
        // Just the dialog's own background gets the brush; requests from controls are answered
        // with FALSE, which leaves them to the default.
        return HIWORD(lp) == CTLCOLOR_DLG ? colours->brush : FALSE;
    }
    if (msg == WM_INITDIALOG) {
        // Waits for idle because nothing is painted yet during WM_INITDIALOG. The handle is
        // captured by value, as the step runs after this call has returned.
        probe::WhenIdle([h] {
            HDC dc = GetDC(h);
            colours->pixel = GetPixel(dc, 2, 2);
            ReleaseDC(h, dc);
            PostMessage(h, WM_COMMAND, 999, 0);
        });
        return TRUE;
    }
    if (msg == WM_COMMAND && wp == 999) EndDialog(h, 0);
    return FALSE;
}

TEST_F(Dialogs, TheDialogAsksForItsBackgroundWithCtlColorDlgAndUsesTheBrush) {
    ColourRun c;
    colours = &c;
    c.brush = CreateSolidBrush(RGB(0, 128, 128));
    DialogBox(0, "PLAIN", 0, ColourProc);
    ASSERT_FALSE(c.asks.empty());
    EXPECT_EQ(c.asks.front().second, CTLCOLOR_DLG);
    EXPECT_NE(c.asks.front().first, 0);
    EXPECT_EQ(c.pixel, RGB(0, 128, 128));
    // The dialog has ended by now, so nothing paints with the brush any more.
    DeleteObject(c.brush);
}

}  // namespace
