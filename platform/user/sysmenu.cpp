// Menus: the system menu of a window, AppendMenu and friends, and the popup that shows a menu and
// tracks the keyboard and mouse until an item is picked or the menu is dismissed.
#include <algorithm>
#include <cctype>

#include "platform/user/wnd.h"

namespace user {

// Keeps menus as lists of items and shows a window's system menu in a popup with its own modal
// message loop. GetSystemMenu builds the menu on first request and the editing calls change it in
// place. TrackSystemMenu updates the greyed items, lets the window adjust the menu, then feeds
// input to HandleMenuMessage, which leaves its result in the shared MenuTracking() state that
// PaintMenu also reads. That state allows one tracked menu at a time. The picked id is sent as
// WM_SYSCOMMAND after the popup is gone.
struct MenuItem {
    UINT flags;
    UINT id;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

namespace {

const char* kMenuClass = "#32768";
// Drawing, hit testing and the popup's size all add up these heights and must stay in step.
constexpr int kItemHeight = 18, kSeparatorHeight = 8, kMargin = 16;

Menu* M(HMENU h) { return kernel::Lookup<Menu>(kernel::HandleKind::Menu, h); }

HMENU NewMenu() { return kernel::AllocHandle(kernel::HandleKind::Menu, new Menu); }

// Clears first, so it also serves to restore a changed menu. The part after a tab is the key hint
// that PaintMenu draws at the right.
void FillSystemMenu(Menu* m, DWORD style) {
    m->items.clear();
    m->items.push_back({MF_STRING, SC_RESTORE, "&Restore"});
    m->items.push_back({MF_STRING, SC_MOVE, "&Move"});
    if (style & WS_MINIMIZEBOX) m->items.push_back({MF_STRING, SC_MINIMIZE, "Mi&nimize"});
    m->items.push_back({MF_SEPARATOR, 0, ""});
    m->items.push_back({MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
}

// By position a separator can be found; by id it is skipped, since its id is 0. The pointer goes
// into the vector and is invalid once items are added or removed.
MenuItem* Find(Menu* m, UINT id, UINT flags) {
    if (flags & MF_BYPOSITION) return id < m->items.size() ? &m->items[id] : nullptr;
    for (auto& it : m->items)
        if (!(it.flags & MF_SEPARATOR) && it.id == id) return &it;
    return nullptr;
}

bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// A zero `popup` means no menu is open. `sel` and `picked` are item indices or -1; `done` with
// `picked` still -1 is a cancelled menu. `menu` is borrowed and not freed here.
struct Tracking {
    HWND popup = 0;
    Menu* menu = nullptr;
    int sel = -1;
    int picked = -1;
    bool done = false;
};
Tracking& MenuTracking() {
    static Tracking t;
    return t;
}

// Walks down from the same start as PaintMenu. With three items, a separator and a last item, the
// rows are 1..54, 55..62 and 63..80, so y = 70 gives index 4. Callers check x themselves.
int ItemAt(int y) {
    int top = 1;
    auto& items = MenuTracking().menu->items;
    for (size_t i = 0; i < items.size(); ++i) {
        int h = (items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (y >= top && y < top + h) return static_cast<int>(i);
        top += h;
    }
    return -1;
}

void PaintMenu(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT cr;
    GetClientRect(hwnd, &cr);
    FillRect(dc, &cr, SysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    int top = 1;
    auto& items = MenuTracking().menu->items;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        if (it.flags & MF_SEPARATOR) {
            RECT line{cr.left, top + kSeparatorHeight / 2, cr.right, top + kSeparatorHeight / 2 + 1};
            FillRect(dc, &line, SysColorBrush(COLOR_MENUTEXT));
            top += kSeparatorHeight;
            continue;
        }
        RECT r{cr.left, top, cr.right, top + kItemHeight};
        bool sel = static_cast<int>(i) == MenuTracking().sel;
        if (sel) FillRect(dc, &r, SysColorBrush(COLOR_HIGHLIGHT));
        // Greyed wins over selected, so a disabled item keeps its grey text.
        int color = (it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : (sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        SetTextColor(dc, GetSysColor(color));
        std::string label = it.text, accel;
        // "&Close\tAlt+F4" splits into "&Close" at the left and "Alt+F4" at the right of the same
        // row.
        if (auto tab = label.find('\t'); tab != std::string::npos) {
            accel = label.substr(tab + 1);
            label = label.substr(0, tab);
        }
        RECT tr{r.left + kMargin, r.top, r.right - kMargin / 2, r.bottom};
        DrawText(dc, label.c_str(), static_cast<int>(label.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!accel.empty())
            DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        top += kItemHeight;
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Painting needs the tracking state, so before it is set and after it is cleared the default
    // procedure handles WM_PAINT.
    if (msg == WM_PAINT && MenuTracking().popup == hwnd && MenuTracking().menu) {
        PaintMenu(hwnd);
        return 0;
    }
    // Keeps the present window active when the popup is clicked.
    if (msg == WM_MOUSEACTIVATE) return 3;  // MA_NOACTIVATE
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Does nothing for the same item, so mouse moves within one row cause no repainting.
void Select(int i) {
    if (i == MenuTracking().sel) return;
    MenuTracking().sel = i;
    InvalidateRect(MenuTracking().popup, nullptr, TRUE);
}

// Moves to the next selectable item, wrapping at the ends. At most `n` steps are tried, so a menu
// without selectable items keeps its selection instead of looping for ever.
void Step(int dir) {
    auto& items = MenuTracking().menu->items;
    int n = static_cast<int>(items.size());
    int i = MenuTracking().sel;
    for (int k = 0; k < n; ++k) {
        // With nothing selected, down starts at -1 and reaches 0, up starts at 0 and reaches n -
        // 1. From the last of 5 items, down gives (4 + 1 + 5) % 5 = 0.
        i = ((i < 0 ? (dir > 0 ? -1 : 0) : i) + dir + n) % n;
        if (Selectable(items[static_cast<size_t>(i)])) return Select(i);
    }
}

// Returns the marked letter in lower case, or 0 without one: "Mi&nimize" gives 'n'.
int MnemonicOf(const std::string& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '&' && s[i + 1] != '&') return std::tolower(static_cast<unsigned char>(s[i + 1]));
    return 0;
}

// Takes characters and key codes alike, since key codes of letters are their capitals: 'C' (67)
// becomes 'c'. The first selectable match is picked and closes the menu at once.
void PickMnemonic(int key) {
    int ch = std::isalnum(key) ? std::tolower(key) : 0;
    if (!ch) return;
    auto& items = MenuTracking().menu->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (Selectable(items[i]) && MnemonicOf(items[i].text) == ch) {
            MenuTracking().picked = static_cast<int>(i);
            MenuTracking().done = true;
            return;
        }
}

// Records the outcome in the tracking state and runs no command itself; TrackSystemMenu acts on
// `picked` once its loop has ended.
void HandleMenuMessage(const MSG& msg) {
    Tracking& t = MenuTracking();
    auto& items = t.menu->items;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (msg.wParam) {
        case VK_UP: Step(-1); return;
        case VK_DOWN: Step(1); return;
        case VK_RETURN:
            // Enter without a usable selection closes the menu with nothing picked.
            if (t.sel >= 0 && Selectable(items[static_cast<size_t>(t.sel)])) t.picked = t.sel;
            t.done = true;
            return;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: t.done = true; return;
        case VK_F4:
            if (msg.message == WM_SYSKEYDOWN) {
                // Alt+F4 picks the close item if it is there and enabled; otherwise it merely
                // dismisses the menu.
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].id == SC_CLOSE && Selectable(items[i])) t.picked = static_cast<int>(i);
                t.done = true;
            }
            return;
        default:
            // Plain letters arrive as WM_CHAR; with Alt held there is no character message.
            if (msg.message == WM_SYSKEYDOWN) PickMnemonic(msg.wParam);
            return;
        }
    case WM_CHAR: PickMnemonic(msg.wParam); return;
    case WM_MOUSEMOVE: {
        // The popup has the mouse capture, so coordinates may be negative; the signed 16-bit cast
        // turns 0xFFFB into -5 rather than 65531.
        int i = ItemAt(static_cast<int16_t>(HIWORD(msg.lParam)));
        Rect cr;
        GetClientRect(t.popup, &cr);
        POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
        if (cr.Contains(p) && i >= 0 && Selectable(items[static_cast<size_t>(i)])) Select(i);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        Rect cr;
        GetClientRect(t.popup, &cr);
        POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
        // Releasing the button outside is ignored, so letting go of a press made before the popup
        // opened does not close it.
        if (!cr.Contains(p)) {
            if (msg.message != WM_LBUTTONUP) t.done = true;  // a click elsewhere dismisses the menu
            return;
        }
        // Items are picked on release, not on press, so the pointer can still slide to another
        // item.
        if (msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDBLCLK) {
            int i = ItemAt(p.y);
            if (i >= 0 && Selectable(items[static_cast<size_t>(i)])) {
                t.picked = i;
                t.done = true;
            }
        }
        return;
    }
    default: break;
    }
}

}  // namespace

void RegisterMenuClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
}

// The object is deleted before its handle is freed, because the handle is what finds it. Zeroing
// the field makes a second call harmless.
void FreeWindowMenu(Wnd* w) {
    if (!w->sysmenu) return;
    delete M(w->sysmenu);
    kernel::FreeHandle(w->sysmenu);
    w->sysmenu = 0;
}

void TrackSystemMenu(HWND hwnd, POINT at) {
    Wnd* w = W(hwnd);
    // The tracking state is shared, so a second menu is refused while one is open.
    if (!w || MenuTracking().popup) return;
    HMENU hm = GetSystemMenu(hwnd, FALSE);
    Menu* m = M(hm);
    if (!m) return;
    bool iconic = IsIconic(hwnd);
    // Restore is usable only for an iconic window, Move and Minimize only for one that is not.
    // Just MF_GRAYED is rewritten, at each opening, so other flags stay.
    for (auto& it : m->items) {
        if (it.id == SC_RESTORE) it.flags = (it.flags & ~MF_GRAYED) | (iconic ? 0 : MF_GRAYED);
        if (it.id == SC_MINIMIZE || it.id == SC_MOVE) it.flags = (it.flags & ~MF_GRAYED) | (iconic ? MF_GRAYED : 0);
    }
    // Sent before measuring, so that items changed by the window's handlers count in the popup's
    // size.
    SendMessage(hwnd, WM_INITMENU, hm, 0);
    SendMessage(hwnd, WM_INITMENUPOPUP, hm, MAKELPARAM(0, TRUE));
    // Those handlers may have destroyed the window and its menu, so the pointer is fetched again.
    if (!(m = M(hm))) return;

    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The height starts with one pixel above and one below the items: four items and a separator
    // need 2 + 4 * 18 + 8 = 82.
    int width = 100, height = 2;
    for (auto& it : m->items) {
        height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        std::string s = it.text;
        // The label and key hint are measured as one string, with a blank in place of the tab.
        std::replace(s.begin(), s.end(), '\t', ' ');
        width = std::max(width, static_cast<int>(LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(s.size())))) + 3 * kMargin);
    }
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Keeps the popup on the screen. The inner max stops the upper bound falling below 0 when the
    // popup is larger than the screen, which std::clamp does not allow.
    at.x = std::clamp(at.x, 0, std::max(0, sw - width));
    at.y = std::clamp(at.y, 0, std::max(0, sh - height));

    HWND popup = CreateWindowEx(0, kMenuClass, "", WS_POPUP | WS_BORDER, at.x, at.y, width, height, hwnd, 0, 0, nullptr);
    if (!popup) return;
    // Set before the popup is shown, since MenuProc draws items only for the popup recorded here.
    MenuTracking() = {popup, m, -1, -1, false};
    ShowWindow(popup, SW_SHOWNA);
    // With the capture, clicks outside the popup reach this loop and can dismiss it.
    HWND oldCapture = SetCapture(popup);
    MSG msg;
    while (!MenuTracking().done && W(popup) && W(hwnd)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // GetMessage has used up the quit request; posting it again lets the program's own
            // loop end too.
            PostQuitMessage(msg.wParam);
            break;
        }
        bool input = (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR + 1) ||
                     (msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONDBLCLK);
        // Keyboard and mouse messages are not dispatched while the menu is open, so other windows
        // do not react to them; paints, timers and the rest go on as usual.
        if (input) {
            // Moves over other windows are dropped, as their coordinates do not refer to the
            // popup.
            if (msg.message != WM_MOUSEMOVE || msg.hwnd == popup) HandleMenuMessage(msg);
        } else {
            DispatchMessage(&msg);
        }
    }
    // The result is read before the state is cleared, and the menu is looked up again because it
    // may have gone with its window.
    int picked = MenuTracking().picked;
    UINT id = picked >= 0 && M(hm) ? M(hm)->items[static_cast<size_t>(picked)].id : 0;
    MenuTracking() = {};
    if (GetCapture() == popup) ReleaseCapture();
    if (W(oldCapture)) SetCapture(oldCapture);
    DestroyWindow(popup);
    // Sent last, with the state cleared and the popup destroyed, because the command may destroy
    // the window or open another menu. An id of 0 sends nothing.
    if (id && W(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
}

}  // namespace user

using namespace user;

extern "C" {

// Only windows without a parent have a system menu. `revert` restores the default items and
// returns 0, not the handle. A menu left without items is filled again on the next call.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Wnd* w = W(hwnd);
    if (!w || w->parent) return 0;
    if (!w->sysmenu) w->sysmenu = NewMenu();
    Menu* m = M(w->sysmenu);
    if (!m) return 0;
    if (revert || m->items.empty()) FillSystemMenu(m, w->style);
    return revert ? 0 : w->sysmenu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    m->items.push_back({flags, (flags & MF_SEPARATOR) ? 0u : id, (flags & MF_SEPARATOR) || !text ? "" : text});
    return TRUE;
}

// Returns the earlier grey and disabled bits, or -1 when the item is not found. Passing neither
// bit enables the item.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    Menu* m = M(menu);
    MenuItem* it = m ? Find(m, id, flags) : nullptr;
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

BOOL DeleteMenu(HMENU menu, UINT id, UINT flags) {
    Menu* m = M(menu);
    MenuItem* it = m ? Find(m, id, flags) : nullptr;
    if (!it) return FALSE;
    // Later items move up one place, so positions taken before the call no longer fit.
    m->items.erase(m->items.begin() + (it - m->items.data()));
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

}  // extern "C"
