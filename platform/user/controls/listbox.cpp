// The "listbox" class and the combo box's drop-down list: entries, selection, keyboard, scrolling,
// and lists drawn by their owner (LBS_OWNERDRAWFIXED; without LBS_HASSTRINGS an entry is only its
// item data, so such a list is not bound by the text limit).
#include "platform/user/controls/common.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace user::ctl {

namespace {

// A list holds what a 16-bit heap of its own would: at most this many entries, and this many bytes
// of entry text counting each entry's terminating zero. Beyond that LB_ADDSTRING answers LB_ERRSPACE.
constexpr int kMaxEntries = 32767;
constexpr size_t kMaxTextBytes = 65535;
constexpr DWORD kTypeAheadMs = 1000;
constexpr int kTextIndent = 2;

struct Item {
    std::string text;
    DWORD data = 0;
};

struct ListBox {
    std::vector<Item> items;
    size_t bytes = 0;
    int cur = -1;
    int top = 0;
    int itemHeight = 12;
    HFONT font = 0;
    bool focus = false;
    bool tracking = false;
    int curAtPress = -1;
    bool redraw = true;
    bool comboList = false;   // the drop-down list of a combo box
    bool ownerDraw = false;   // the owner draws the entries (WM_MEASUREITEM, WM_DRAWITEM)
    bool strings = true;      // entries have text; else only item data
    bool pressInCombo = false;  // the button went down on the combo box, not on the list
    std::string typed;
    DWORD typedAt = 0;
    bool scrolls = false;  // made with a vertical scroll bar, shown when the entries do not fit
    int rangeShown = -1, posShown = -1;
    int askedHeight = 0;   // the window height its owner gave, before rounding to whole entries
    int heightNow = 0;     // the window height after the last rounding
    bool rounding = false;
};

StateMap<ListBox> g_lists;

LONG StyleOf(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE); }
int Count(const ListBox& l) { return static_cast<int>(l.items.size()); }
bool Notifies(HWND hwnd, const ListBox& l) { return l.comboList || (StyleOf(hwnd) & LBS_NOTIFY); }

int Visible(HWND hwnd, const ListBox& l) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    int n = (rc.bottom - rc.top) / l.itemHeight;
    return n > 0 ? n : 1;
}

// The scroll bar is there only while the entries do not fit (an empty range takes it away), or
// always, disabled while they fit, with LBS_DISABLENOSCROLL.
void UpdateScrollBar(HWND hwnd, ListBox& l) {
    int maxTop = std::max(0, Count(l) - Visible(hwnd, l));
    if (l.top > maxTop) l.top = maxTop;
    if (l.top < 0) l.top = 0;
    if (!l.scrolls) return;
    if (maxTop != l.rangeShown) {
        l.rangeShown = maxTop;
        l.posShown = -1;
        SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
        if (maxTop == 0 && (StyleOf(hwnd) & LBS_DISABLENOSCROLL)) ShowScrollBar(hwnd, SB_VERT, TRUE);
    }
    if (l.top != l.posShown) {
        l.posShown = l.top;
        SetScrollPos(hwnd, SB_VERT, l.top, TRUE);
    }
}

// Without LBS_NOINTEGRALHEIGHT the window is made lower so that its client area holds whole
// entries, counted from the height its owner asked for.
void RoundToEntries(HWND hwnd, ListBox& l) {
    if ((StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT) || l.comboList || l.askedHeight <= 0) return;
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    int frame = (wr.bottom - wr.top) - cr.bottom;
    int client = l.askedHeight - frame;
    int want = client >= l.itemHeight ? l.askedHeight - client % l.itemHeight : l.askedHeight;
    l.heightNow = want;
    if (want == wr.bottom - wr.top) return;
    l.rounding = true;
    SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    l.rounding = false;
}

// A new height from outside is the one to round from; a change of width or of the scroll bar
// keeps the one asked for before.
void Resized(HWND hwnd, ListBox& l) {
    if (l.rounding) return;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    if (wr.bottom - wr.top == l.heightNow) return;
    l.askedHeight = wr.bottom - wr.top;
    RoundToEntries(hwnd, l);
}

void Invalidate(HWND hwnd, ListBox& l) {
    UpdateScrollBar(hwnd, l);
    if (l.redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

void EnsureVisible(HWND hwnd, ListBox& l, int i) {
    if (i < 0) return;
    int vis = Visible(hwnd, l);
    if (i < l.top) l.top = i;
    if (i >= l.top + vis) l.top = i - vis + 1;
}

void SetCur(HWND hwnd, ListBox& l, int i) {
    l.cur = i;
    EnsureVisible(hwnd, l, i);
    Invalidate(hwnd, l);
}

// A selection the user made: notifies the parent when it changed.
void SelectByUser(HWND hwnd, ListBox& l, int i) {
    if (Count(l) == 0) return;
    i = std::clamp(i, 0, Count(l) - 1);
    bool changed = i != l.cur;
    SetCur(hwnd, l, i);
    if (changed && Notifies(hwnd, l)) Notify(hwnd, LBN_SELCHANGE);
}

// The first entry after `start` that begins with prefix (case ignored), wrapping round; -1 starts
// at the top. LB_ERR when none does.
int FindPrefix(const ListBox& l, int start, const char* prefix) {
    int n = Count(l);
    if (!prefix || n == 0) return LB_ERR;
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (StartsWithNoCase(l.items[static_cast<size_t>(i)].text, prefix)) return i;
    }
    return LB_ERR;
}

// A list without strings searches its entries' item data for an equal value.
int FindData(const ListBox& l, int start, LPARAM value) {
    int n = Count(l);
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (l.items[static_cast<size_t>(i)].data == static_cast<DWORD>(value)) return i;
    }
    return LB_ERR;
}

int Find(const ListBox& l, int start, LPARAM what) {
    return l.strings ? FindPrefix(l, start, reinterpret_cast<LPCSTR>(what)) : FindData(l, start, what);
}

LRESULT Insert(HWND hwnd, ListBox& l, int index, LPARAM what) {
    // without strings, the entry is the value itself; it costs no text
    std::string s = l.strings && what ? reinterpret_cast<LPCSTR>(what) : "";
    DWORD data = l.strings ? 0 : static_cast<DWORD>(what);
    if (Count(l) >= kMaxEntries || l.bytes + s.size() + 1 > kMaxTextBytes) {
        Notify(hwnd, static_cast<WORD>(LBN_ERRSPACE));
        return LB_ERRSPACE;
    }
    if (index < 0) {
        if ((StyleOf(hwnd) & LBS_SORT) && l.strings) {
            auto it = std::upper_bound(l.items.begin(), l.items.end(), s, [](const std::string& v, const Item& e) {
                return CompareNoCase(v, e.text) < 0;
            });
            index = static_cast<int>(it - l.items.begin());
        } else {
            index = Count(l);
        }
    }
    if (index > Count(l)) return LB_ERR;
    l.items.insert(l.items.begin() + index, Item{s, data});
    if (l.strings) l.bytes += s.size() + 1;
    if (l.cur >= index) ++l.cur;
    Invalidate(hwnd, l);
    return index;
}

LRESULT Delete(HWND hwnd, ListBox& l, int index) {
    if (index < 0 || index >= Count(l)) return LB_ERR;
    if (l.strings) l.bytes -= l.items[static_cast<size_t>(index)].text.size() + 1;
    l.items.erase(l.items.begin() + index);
    if (l.cur == index)
        l.cur = -1;
    else if (l.cur > index)
        --l.cur;
    Invalidate(hwnd, l);
    return Count(l);
}

// The owner draws the whole entry, selection and focus included.
void DrawOwnerItem(HWND hwnd, const ListBox& l, HDC hdc, int i, const RECT& ir, bool enabled) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (i == l.cur ? ODS_SELECTED : 0) | (i == l.cur && l.focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = ir;
    dis.itemData = l.items[static_cast<size_t>(i)].data;
    if (HWND target = NotifyTarget(hwnd))
        SendMessage(target, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void PaintInto(HWND hwnd, ListBox& l, HDC hdc) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    HFONT oldFont = SelectFontOrSystem(hdc, l.font);
    Colours c = AskColours(hwnd, hdc, CTLCOLOR_LISTBOX);
    FillRect(hdc, &rc, c.brush);
    bool enabled = IsWindowEnabled(hwnd);
    if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF text = GetTextColor(hdc);
    for (int i = l.top, y = 0; i < Count(l) && y < rc.bottom; ++i, y += l.itemHeight) {
        RECT ir{rc.left, y, rc.right, y + l.itemHeight};
        if (l.ownerDraw) {
            DrawOwnerItem(hwnd, l, hdc, i, ir, enabled);
            continue;
        }
        const std::string& s = l.items[static_cast<size_t>(i)].text;
        if (i == l.cur) {
            FillSolid(hdc, ir, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        ExtTextOut(hdc, ir.left + kTextIndent, ir.top, ETO_CLIPPED, &ir, s.data(), static_cast<UINT>(s.size()), nullptr);
        SetBkMode(hdc, oldMode);
        SetTextColor(hdc, text);
        if (i == l.cur && l.focus) DrawFocusRect(hdc, &ir);
    }
    if (l.focus && l.cur < 0 && Count(l) > 0 && l.top == 0) {
        RECT ir{rc.left, 0, rc.right, l.itemHeight};
        DrawFocusRect(hdc, &ir);
    }
    ReleaseColours(c);
    if (oldFont) SelectObject(hdc, oldFont);
}

LRESULT OnPaint(HWND hwnd, ListBox& l) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, l, hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnCreate(HWND hwnd, ListBox& l, LPARAM lParam) {
    char cls[16] = {};
    GetClassName(hwnd, cls, sizeof cls);
    l.comboList = CompareNoCase(cls, kComboListClass) == 0;
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // The drop-down list is a pop-up: it talks to the combo box that made it, named at creation.
    if (l.comboList && cs && cs->lpCreateParams)
        SetNotifyTarget(hwnd, static_cast<HWND>(reinterpret_cast<uintptr_t>(cs->lpCreateParams)));
    l.itemHeight = FontHeight(hwnd, 0);
    LONG style = StyleOf(hwnd);
    l.ownerDraw = !l.comboList && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    l.strings = !l.ownerDraw || (style & LBS_HASSTRINGS);
    if (l.ownerDraw) {
        // the owner says how high an entry is, once: every entry has that height
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        mis.itemHeight = static_cast<UINT>(l.itemHeight);
        if (HWND target = NotifyTarget(hwnd))
            SendMessage(target, WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0 && mis.itemHeight < 256) l.itemHeight = static_cast<int>(mis.itemHeight);
    }
    l.scrolls = (style & WS_VSCROLL) != 0;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    l.askedHeight = l.heightNow = wr.bottom - wr.top;
    RoundToEntries(hwnd, l);
    UpdateScrollBar(hwnd, l);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ListBox& l, WPARAM key) {
    int n = Count(l);
    if (n == 0) return 0;
    int page = std::max(1, Visible(hwnd, l) - 1);
    int cur = l.cur;
    switch (key) {
    case VK_UP:
    case VK_LEFT: SelectByUser(hwnd, l, cur < 0 ? 0 : cur - 1); break;
    case VK_DOWN:
    case VK_RIGHT: SelectByUser(hwnd, l, cur < 0 ? 0 : cur + 1); break;
    case VK_PRIOR: SelectByUser(hwnd, l, cur < 0 ? 0 : cur - page); break;
    case VK_NEXT: SelectByUser(hwnd, l, cur < 0 ? 0 : cur + page); break;
    case VK_HOME: SelectByUser(hwnd, l, 0); break;
    case VK_END: SelectByUser(hwnd, l, n - 1); break;
    default: break;
    }
    return 0;
}

// Type-ahead: letters typed in quick succession extend the prefix searched for; a letter on its own
// (or one that extends to nothing) moves to the next entry beginning with it.
LRESULT OnChar(HWND hwnd, ListBox& l, WPARAM ch) {
    if (ch < 32 || ch > 255 || Count(l) == 0 || !l.strings) return 0;
    DWORD now = GetTickCount();
    char c = static_cast<char>(ch);
    int found = LB_ERR;
    if (!l.typed.empty() && now - l.typedAt < kTypeAheadMs) {
        std::string longer = l.typed + c;
        found = FindPrefix(l, l.cur - 1, longer.c_str());
        if (found != LB_ERR) l.typed = longer;
    }
    if (found == LB_ERR) {
        l.typed = std::string(1, c);
        found = FindPrefix(l, l.cur, l.typed.c_str());
    }
    l.typedAt = now;
    if (found != LB_ERR) SelectByUser(hwnd, l, found);
    return 0;
}

int ItemAt(const ListBox& l, int y) { return y < 0 ? l.top - 1 : l.top + y / l.itemHeight; }

bool InClient(HWND hwnd, POINT pt) {
    Rect rc;
    GetClientRect(hwnd, &rc);
    return rc.Contains(pt);
}

// Moving with the button down (or over a dropped list) follows the pointer, scrolling at the edges.
void Track(HWND hwnd, ListBox& l, POINT pt) {
    if (Count(l) == 0) return;
    Rect rc;
    GetClientRect(hwnd, &rc);
    // A dropped list follows the pointer only over itself, so a press on the combo box's button
    // does not scroll it.
    if (l.comboList && !rc.Contains(pt)) return;
    int i = pt.y >= rc.bottom ? l.top + Visible(hwnd, l) : ItemAt(l, pt.y);
    i = std::clamp(i, 0, Count(l) - 1);
    if (i != l.cur) SetCur(hwnd, l, i);
}

LRESULT OnButtonDown(HWND hwnd, ListBox& l, LPARAM lParam) {
    POINT pt = PointOf(lParam);
    if (l.comboList) {
        if (!InClient(hwnd, pt)) {
            SendMessage(NotifyTarget(hwnd), kComboCloseUp, FALSE, 0);  // a click elsewhere
            return 0;
        }
        l.pressInCombo = false;
    } else {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetCapture(hwnd);
    }
    l.tracking = true;
    l.curAtPress = l.cur;
    Track(hwnd, l, pt);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, ListBox& l, LPARAM lParam) {
    if (l.tracking || l.comboList) Track(hwnd, l, PointOf(lParam));
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, ListBox& l, LPARAM lParam) {
    if (!l.tracking) return 0;
    l.tracking = false;
    POINT pt = PointOf(lParam);
    if (l.comboList) {
        bool fromCombo = l.pressInCombo;
        l.pressInCombo = false;
        // A press begun on the combo box and released outside the list leaves the list open.
        if (InClient(hwnd, pt) && Count(l) > 0)
            SendMessage(NotifyTarget(hwnd), kComboCloseUp, TRUE, 0);
        else if (!fromCombo)
            SendMessage(NotifyTarget(hwnd), kComboCloseUp, FALSE, 0);
        return 0;
    }
    ReleaseCapture();
    if (l.cur != l.curAtPress && Notifies(hwnd, l)) Notify(hwnd, LBN_SELCHANGE);
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, ListBox& l, LPARAM lParam) {
    if (l.comboList) return OnButtonDown(hwnd, l, lParam);
    POINT pt = PointOf(lParam);
    int i = ItemAt(l, pt.y);
    if (i >= 0 && i < Count(l)) {
        bool notifies = Notifies(hwnd, l);
        SelectByUser(hwnd, l, i);  // the parent may destroy the list here: l is not used after it
        if (notifies && IsWindow(hwnd)) Notify(hwnd, LBN_DBLCLK);
    }
    return 0;
}

LRESULT OnVScroll(HWND hwnd, ListBox& l, WPARAM code, LPARAM lParam) {
    int page = std::max(1, Visible(hwnd, l) - 1);
    switch (code) {
    case SB_LINEUP: --l.top; break;
    case SB_LINEDOWN: ++l.top; break;
    case SB_PAGEUP: l.top -= page; break;
    case SB_PAGEDOWN: l.top += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: l.top = static_cast<SHORT>(LOWORD(lParam)); break;
    case SB_TOP: l.top = 0; break;
    case SB_BOTTOM: l.top = Count(l); break;
    default: return 0;
    }
    Invalidate(hwnd, l);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, ListBox& l, bool focus) {
    l.focus = focus;
    Invalidate(hwnd, l);
    if (Notifies(hwnd, l) && !l.comboList) Notify(hwnd, focus ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

LRESULT OnGetText(const ListBox& l, int index, LPSTR out) {
    if (index < 0 || index >= Count(l) || !out) return LB_ERR;
    if (!l.strings) {
        // an entry without text gives its item data
        std::memcpy(out, &l.items[static_cast<size_t>(index)].data, sizeof(DWORD));
        return static_cast<LRESULT>(sizeof(DWORD));
    }
    const std::string& s = l.items[static_cast<size_t>(index)].text;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return static_cast<LRESULT>(s.size());
}

LRESULT OnItemRect(HWND hwnd, const ListBox& l, int index, LPRECT out) {
    if (index < 0 || index >= Count(l) || !out) return LB_ERR;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    out->left = rc.left;
    out->right = rc.right;
    out->top = (index - l.top) * l.itemHeight;
    out->bottom = out->top + l.itemHeight;
    return 0;
}

LRESULT OnListMessage(HWND hwnd, ListBox& l, UINT msg, WPARAM wParam, LPARAM lParam) {
    int index = SignedIndex(wParam);
    bool valid = index >= 0 && index < Count(l);
    switch (msg) {
    case LB_ADDSTRING: return Insert(hwnd, l, -1, lParam);
    case LB_INSERTSTRING: return Insert(hwnd, l, index < 0 ? Count(l) : index, lParam);
    case LB_DELETESTRING: return Delete(hwnd, l, index);
    case LB_RESETCONTENT:
        l.items.clear();
        l.bytes = 0;
        l.cur = -1;
        l.top = 0;
        Invalidate(hwnd, l);
        return 0;
    case LB_GETCOUNT: return Count(l);
    case LB_GETCURSEL: return l.cur;
    case LB_SETCURSEL:
        if (index < 0) {
            SetCur(hwnd, l, -1);
            return LB_ERR;
        }
        if (!valid) return LB_ERR;
        SetCur(hwnd, l, index);
        return index;
    case LB_GETTEXT: return OnGetText(l, index, reinterpret_cast<LPSTR>(lParam));
    case LB_GETTEXTLEN:
        if (!valid) return LB_ERR;
        return l.strings ? static_cast<LRESULT>(l.items[static_cast<size_t>(index)].text.size())
                         : static_cast<LRESULT>(sizeof(DWORD));
    case LB_FINDSTRING: return Find(l, index, lParam);
    case LB_SELECTSTRING: {
        int found = Find(l, index, lParam);
        if (found != LB_ERR) SetCur(hwnd, l, found);
        return found;
    }
    case LB_GETTOPINDEX: return l.top;
    case LB_SETTOPINDEX:
        if (!valid) return LB_ERR;
        l.top = index;
        Invalidate(hwnd, l);
        return 0;
    case LB_GETITEMRECT: return OnItemRect(hwnd, l, index, reinterpret_cast<LPRECT>(lParam));
    case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(l.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        l.items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return 0;
    case LB_GETSEL: return valid ? (index == l.cur ? 1 : 0) : LB_ERR;
    default: return LB_ERR;  // multiple selection, directories and tab stops are not offered
    }
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_lists.Fresh(hwnd);
    if (msg == WM_CREATE) g_lists.FindOrFresh(hwnd);
    ListBox* l = g_lists.Find(hwnd);
    if (!l) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg >= LB_ADDSTRING && msg <= LB_SETITEMDATA) return OnListMessage(hwnd, *l, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, *l, lParam);
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        ForgetNotifyTarget(hwnd);
        g_lists.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *l);
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: return OnKeyDown(hwnd, *l, wParam);
    case WM_CHAR: return OnChar(hwnd, *l, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *l, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, *l, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *l, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *l, lParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *l, wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *l, true);
    case WM_KILLFOCUS:
        if (l->tracking && !l->comboList) ReleaseCapture();
        l->tracking = false;
        return OnSetFocus(hwnd, *l, false);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        Resized(hwnd, *l);
        Invalidate(hwnd, *l);
        return 0;
    case WM_ENABLE: Invalidate(hwnd, *l); return 0;
    case WM_SETREDRAW:
        l->redraw = wParam != 0;
        DefWindowProc(hwnd, msg, wParam, lParam);
        if (l->redraw) Invalidate(hwnd, *l);
        return 0;
    case WM_SETFONT:
        l->font = static_cast<HFONT>(wParam);
        if (!l->ownerDraw) l->itemHeight = FontHeight(hwnd, l->font);  // an owner's measure stays
        RoundToEntries(hwnd, *l);
        l->rangeShown = -1;  // the number of entries that fit may have changed
        UpdateScrollBar(hwnd, *l);
        if (LOWORD(lParam)) Invalidate(hwnd, *l);
        return 0;
    case WM_GETFONT: return l->font;
    case kListTrackFromCombo:
        l->tracking = true;
        l->pressInCombo = true;
        SetCapture(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterListBox() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "listbox";
    RegisterClass(&wc);
    // The drop-down list is a pop-up of its own; CS_SAVEBITS because it covers the dialog briefly.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpszClassName = kComboListClass;
    RegisterClass(&wc);
}

}  // namespace user::ctl
