// The system menu: Alt+Space and the menu box open it, program items reach WM_SYSCOMMAND, Close
// and Alt+F4 close a dialog as Cancel; minimising and restoring.
#include <gtest/gtest.h>

#include "platform/display/driver.h"
#include "tests/platform/user/probe.h"

namespace {

std::vector<WPARAM> syscommands;
std::vector<int> commands;

BOOL Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        HMENU m = GetSystemMenu(h, FALSE);
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, 5080, "A&bout ...");
        return TRUE;
    }
    case WM_SYSCOMMAND: syscommands.push_back(wp); return FALSE;
    case WM_COMMAND:
        commands.push_back(wp);
        if (wp == IDCANCEL || wp == 999) EndDialog(h, wp);
        return TRUE;
    default: return FALSE;
    }
}

HWND Dialog() { return FindWindow("#32770", "Plain"); }

TEST(SystemMenu, ProgramItemsAndCloseByKeyboardAndMouse) {
    probe::Register();
    struct Case {
        std::vector<std::function<void()>> steps;
        std::vector<WPARAM> sys;
        int result;
    };
    auto clickMenuItem = [](int y) {
        HWND menu = FindWindow("#32768", nullptr);
        ASSERT_NE(menu, 0);
        RECT r;
        GetWindowRect(menu, &r);
        probe::ClickAt(r.left + 20, r.top + y);
    };
    const Case cases[] = {
        // Alt+Space, then the item's mnemonic; the dialog goes on until Esc.
        {{[] { probe::Key(VK_SPACE, display::kAlt); }, [] { probe::Char("b"); }, [] { probe::Key(VK_ESCAPE); }},
         {SC_KEYMENU, 5080},
         IDCANCEL},
        {{[] { probe::Key(VK_F4, display::kAlt); }}, {SC_CLOSE}, IDCANCEL},
        // A click on the menu box, then on Close (Restore, Move, a separator, then Close).
        {{[] {
              RECT r;
              GetWindowRect(Dialog(), &r);
              probe::ClickAt(r.left + 8, r.top + 8);
          },
          [&] { clickMenuItem(1 + 18 + 18 + 8 + 9); }},
         {SC_CLOSE},
         IDCANCEL},
        // Arrow keys walk the menu and skip what cannot be picked; Esc leaves it without a command.
        {{[] { probe::Key(VK_SPACE, display::kAlt); }, [] { probe::Key(VK_DOWN); probe::Key(VK_ESCAPE); },
          [] { PostMessage(Dialog(), WM_COMMAND, 999, 0); }},
         {SC_KEYMENU},
         999},
    };
    for (const Case& c : cases) {
        syscommands.clear();
        commands.clear();
        for (auto& s : c.steps) probe::WhenIdle(s);
        EXPECT_EQ(DialogBox(0, "PLAIN", 0, Proc), c.result);
        EXPECT_EQ(syscommands, c.sys);
    }
}

TEST(SystemMenu, MinimiseAndRestore) {
    probe::Register();
    HWND dlg = CreateDialog(0, "PLAIN", 0, Proc);
    ShowWindow(dlg, SW_SHOW);
    ShowWindow(dlg, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(dlg));
    EXPECT_NE(GetActiveWindow(), dlg);
    ShowWindow(dlg, SW_SHOWNORMAL);
    EXPECT_FALSE(IsIconic(dlg));
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetActiveWindow(), dlg);
    DestroyWindow(dlg);
}

}  // namespace
