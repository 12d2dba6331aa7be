// System colours and metrics, the colour scheme of WIN.INI, the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/kernel/eventlog.h"
#include "platform/user/wnd.h"
#include "tests/platform/user/probe.h"

namespace {

// Checks the colour, metric and cursor calls inside the test process. Colours set by one test
// outlive it, so the colour tests put each entry they changed back to its default. Counter is a
// window procedure that counts WM_SYSCOLORCHANGE in `changes`, which has to be zeroed just before
// the call that is measured.
int changes = 0;
LRESULT Counter(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SYSCOLORCHANGE) ++changes;
    return DefWindowProc(h, msg, wp, lp);
}

TEST(Colors, DefaultSchemeAndSetSysColorsTellsTopLevelWindows) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(19), 0u);
    WNDCLASS wc{};
    wc.lpfnWndProc = Counter;
    wc.lpszClassName = "colorcount";
    RegisterClass(&wc);
    HWND a = CreateWindow("colorcount", "a", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HWND child = CreateWindow("colorcount", "c", WS_CHILD, 0, 0, 5, 5, a, 1, 0, nullptr);
    changes = 0;
    int idx[] = {COLOR_BTNFACE};
    COLORREF col[] = {RGB(1, 2, 3)};
    SetSysColors(1, idx, col);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    EXPECT_EQ(changes, 1);  // the top-level window, not its child
    // Puts the default grey back for later tests; the message this sends comes after the count was
    // checked.
    col[0] = RGB(192, 192, 192);
    SetSysColors(1, idx, col);
    DestroyWindow(child);
    DestroyWindow(a);
}

TEST(Colors, SchemeFromWinIniColorsSection) {
    // The process id keeps runs side by side out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("ost-colors-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // One line is good and two are refused: "not a colour" leaves Window white, and 300 is above
    // 255, so ButtonText stays black, neither cut to 255 nor wrapped to 44.
    std::ofstream(dir / "WIN.INI") << "[colors]\nActiveTitle=255 0 0\nWindow=not a colour\nButtonText=0 0 300\n";
    // WINDIR must point to the directory before the load, since that is how WIN.INI is found.
    setenv("WINDIR", dir.c_str(), 1);
    user::LoadColorsFromProfile();
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(255, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    int idx[] = {COLOR_ACTIVECAPTION};
    COLORREF col[] = {RGB(0, 0, 128)};
    SetSysColors(1, idx, col);
    std::filesystem::remove_all(dir);
}

TEST(Metrics, ScreenFromTheDisplayAndThePointerMovesAreLogged) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // Drops earlier events, so that the single one expected below comes from SetCursorPos.
    kernel::TakeEvents();
    SetCursorPos(100, 120);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 120);
    auto ev = kernel::TakeEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("type").as_string(), "cursor");
    EXPECT_EQ(ev[0].get("x").as_int(), 100);
    SetCursorPos(5000, -3);  // kept on the screen
    GetCursorPos(&p);
    // On a screen of 640 by 480, x 5000 is cut to 639 and y -3 is raised to 0.
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
    EXPECT_NE(LoadCursor(0, IDC_WAIT), LoadCursor(0, IDC_IBEAM));
}

}  // namespace
