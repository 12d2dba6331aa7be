// The "combobox" class: simple, drop-down and drop-down list combo boxes over an edit and a list box.
#include "platform/user/controls/common.h"

#include <algorithm>

namespace user::ctl {

namespace {

// Children ids as combo boxes have always used; they are not the dialog's, so GetDlgItem on the
// dialog does not find them.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;

// The state of one combo box. The entries and the current index live in the list window, not here;
// CB_ messages become LB_ messages through ToList. The shown text is the edit's own, or, without
// an edit, the list's current entry read at each paint. SetCurrent keeps the two in step, and
// ShowDropDown and CloseUp are the only places that change dropped.
struct Combo {
    // Stays 0 for CBS_DROPDOWNLIST; many methods test it to choose between the edit's text and the
    // list's current entry.
    HWND edit = 0;
    // A child window for CBS_SIMPLE and a pop-up for the other types. OnDestroy clears it, and
    // ToList then answers CB_ERR.
    HWND list = 0;
    HINSTANCE inst = 0;
    UINT type = CBS_DROPDOWN;
    // Remembers WS_VSCROLL, which is taken off the combo box's own style, until OnCreate gives it
    // to the list.
    bool listScrolls = false;
    bool dropped = false;
    bool focus = false;  // a drop-down list combo box has the focus itself
    // True only while SetEditText writes, so that OnChildCommand does not report the program's own
    // change as typing.
    bool settingText = false;
    // The entry that was current when the list opened: CloseUp returns to it on a cancel and
    // compares with it to decide on CBN_SELCHANGE.
    int curAtDrop = -1;
    int dropHeight = 0;  // the height the template gave: field and dropped list together
    HFONT font = 0;
};

StateMap<Combo> g_combos;

LRESULT ToList(Combo& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.list ? SendMessage(c.list, msg, wParam, lParam) : CB_ERR;
}

// The 6 pixels cover the outline and some room round the text: a 16-pixel font gives a field of
// 22, of which FieldRect leaves 20 inside the outline.
int FieldHeight(HWND hwnd, Combo& c) { return FontHeight(hwnd, c.font) + 6; }

int ButtonWidth() {
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return w > 0 ? w : 16;
}

RECT ClientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

RECT ButtonRect(HWND hwnd, Combo& c) {
    RECT rc = ClientOf(hwnd);
    if (c.type == CBS_SIMPLE) return RECT{0, 0, 0, 0};
    return RECT{rc.right - ButtonWidth(), rc.top, rc.right, rc.bottom};
}

// The text part inside the field's outline.
RECT FieldRect(HWND hwnd, Combo& c) {
    RECT rc = ClientOf(hwnd);
    // A simple combo box's client area also holds the list, so its field height must come from the
    // font; for the others the window is the field. A drop-down 100 by 22 with a 16-pixel button
    // gives 1,1 to 84,21.
    int fh = c.type == CBS_SIMPLE ? FieldHeight(hwnd, c) : rc.bottom;
    int right = c.type == CBS_SIMPLE ? rc.right : rc.right - ButtonWidth();
    return RECT{1, 1, right, fh - 1};
}

void Layout(HWND hwnd, Combo& c) {
    RECT f = FieldRect(hwnd, c);
    if (c.edit) MoveWindow(c.edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
    if (c.type == CBS_SIMPLE && c.list) {
        RECT rc = ClientOf(hwnd);
        // f.bottom is the outline's bottom row, so the list starts just below it: with a field of
        // 22, f.bottom is 21 and top is 22. A window lower than that gives the list height 0, not
        // a negative one.
        int top = f.bottom + 1;
        MoveWindow(c.list, 0, top, rc.right, std::max(0, static_cast<int>(rc.bottom) - top), TRUE);
    }
}

void SetEditText(Combo& c, const std::string& text) {
    if (!c.edit) return;
    // SetWindowText makes the edit send its notifications before it returns, so the flag need only
    // be set round this one call.
    c.settingText = true;
    SetWindowText(c.edit, text.c_str());
    c.settingText = false;
    // The range 0 to -1 selects the whole text, as the user would find it on entering the field;
    // without the focus the selection is left alone.
    if (GetFocus() == c.edit) SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

std::string ItemText(Combo& c, int i) {
    if (i < 0) return {};
    LRESULT n = ToList(c, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // A missing list or an index out of range gives a negative length, and the text is then empty.
    if (n < 0) return {};
    // One byte more than the length, for the null that LB_GETTEXT writes; the resize below takes
    // it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ToList(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

int Current(Combo& c) { return static_cast<int>(ToList(c, LB_GETCURSEL, 0, 0)); }

// Makes entry i current (or none for -1) and shows its text in the field.
void SetCurrent(HWND hwnd, Combo& c, int i) {
    ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // Reads the index back instead of trusting i, so that the field shows what the list really
    // made current, or nothing if it has no current entry.
    SetEditText(c, ItemText(c, Current(c)));
    if (!c.edit) InvalidateRect(hwnd, nullptr, FALSE);
}

// The list has already moved its selection; setting the same index again only brings the field's
// text into line before the parent is told.
void TakeListSelection(HWND hwnd, Combo& c) {
    SetCurrent(hwnd, c, Current(c));
    Notify(hwnd, CBN_SELCHANGE);
}

void ShowDropDown(HWND hwnd, Combo& c, bool show) {
    if (c.type == CBS_SIMPLE || !c.list || show == c.dropped) return;
    if (show) {
        Notify(hwnd, CBN_DROPDOWN);  // the parent may fill the list now, or even destroy the combo box
        // The record c refers to may be gone, so its address is compared with the stored one
        // before a field is read. The test of dropped catches a list opened from within the
        // notification.
        if (g_combos.Find(hwnd) != &c || c.dropped) return;
        // Read only after CBN_DROPDOWN, since a parent that fills the list there may change the
        // current entry.
        c.curAtDrop = Current(c);
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        // dropHeight includes the field: 100 with a field of 22 leaves 78 for the list. A template
        // with too little height still gets one line of text and 2 pixels.
        int h = std::max(c.dropHeight - (wr.bottom - wr.top), FontHeight(hwnd, c.font) + 2);
        // On a 480-pixel screen, a field from 440 to 462 with a list of 78 would reach 540, so the
        // list goes to 362. If it does not fit above either, it stays below.
        int y = wr.bottom;
        // Not enough room below: the list opens upwards.
        if (y + h > GetSystemMetrics(SM_CYSCREEN) && wr.top - h >= 0) y = wr.top - h;
        SetWindowPos(c.list, HWND_TOP, wr.left, y, wr.right - wr.left, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c.curAtDrop), 0);
        c.dropped = true;
        SetCapture(c.list);  // so that a click anywhere else closes it
    } else {
        // Cleared before the capture is released and the list hidden, so that a CloseUp caused by
        // either finds the list closed and returns at once.
        c.dropped = false;
        if (GetCapture() == c.list) ReleaseCapture();
        ShowWindow(c.list, SW_HIDE);
        // A desktop may have handed the keyboard to the list's own window when it appeared: bring
        // the combo box's window forward again, so that its keys keep coming.
        HWND top = hwnd;
        while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
        if (top && top == GetActiveWindow())
            SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the dropped list, taking the highlighted entry or going back to the one current before.
void CloseUp(HWND hwnd, Combo& c, bool take) {
    // Callers need not check first: losing the focus, being disabled and CB_SHOWDROPDOWN all come
    // here whether or not the list is down.
    if (!c.dropped) return;
    int picked = Current(c);
    ShowDropDown(hwnd, c, false);
    // With entry 2 current at the drop and 5 highlighted, taking it makes 5 current and sends
    // CBN_SELCHANGE; cancelling sets the list back to 2 and sends only CBN_CLOSEUP.
    bool changed = take && picked >= 0 && picked != c.curAtDrop;
    if (changed) {
        SetCurrent(hwnd, c, picked);
    } else {
        ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c.curAtDrop), 0);
        // Taking the entry that was already current still writes its text, as the user may have
        // typed something else in the edit.
        if (take && picked >= 0) SetEditText(c, ItemText(c, picked));
    }
    // Notifications last: the parent may destroy the combo box in either.
    Notify(hwnd, CBN_CLOSEUP);
    // After CBN_CLOSEUP only hwnd and the local flag are used, since c may no longer exist.
    if (changed && IsWindow(hwnd)) Notify(hwnd, CBN_SELCHANGE);
}

void PaintInto(HWND hwnd, Combo& c, HDC hdc) {
    RECT rc = ClientOf(hwnd);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    HFONT oldFont = SelectFontOrSystem(hdc, c.font);
    Colours col = AskColours(hwnd, hdc, CTLCOLOR_LISTBOX);
    FillRect(hdc, &rc, col.brush);
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    RECT f = FieldRect(hwnd, c);
    // The outline lies one pixel outside f and encloses the field alone; the list of a simple
    // combo box is below it and has its own border.
    FrameSolid(hdc, RECT{0, 0, rc.right, f.bottom + 1}, frame);
    if (c.type != CBS_SIMPLE) {
        RECT b = ButtonRect(hwnd, c);
        VLine(hdc, b.left, b.top, b.bottom, frame);
        RECT face{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
        FillSolid(hdc, face, GetSysColor(COLOR_BTNFACE));
        Bevel(hdc, face, true, 1);
        Arrow(hdc, face, 1, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    }
    if (c.type == CBS_DROPDOWNLIST) {
        std::string text = ItemText(c, Current(c));
        RECT tr = f;
        // The field is highlighted only while the list is closed; the focus rectangle further down
        // is drawn in either case.
        if (c.focus && !c.dropped) {
            FillSolid(hdc, tr, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        // Comes after the highlight colour, so that a disabled field has grey text in any case.
        if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        RECT inner{tr.left + 2, tr.top, tr.right - 1, tr.bottom};
        // DT_NOPREFIX shows an ampersand in an entry as it is, not as an underline.
        DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        SetBkMode(hdc, oldMode);
        if (c.focus) DrawFocusRect(hdc, &tr);
    }
    ReleaseColours(col);
    if (oldFont) SelectObject(hdc, oldFont);
}

LRESULT OnNcCreate(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    LONG style = cs ? cs->style : GetWindowLong(hwnd, GWL_STYLE);
    c.listScrolls = (style & WS_VSCROLL) != 0;
    // The scroll bar belongs to the list, and the combo box draws its own outline.
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
    // Runs after the style is changed, so that the default handling no longer sees a scroll bar or
    // border on the combo box itself.
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, Combo& c, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    // Only turns the flag on: OnNcCreate has already removed the bit from the style, so finding it
    // clear here does not mean the list goes without a scroll bar.
    if (style & WS_VSCROLL) c.listScrolls = true;
    SetWindowLong(hwnd, GWL_STYLE, style & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
    c.type = static_cast<UINT>(style & 0x03);
    // A style without a type counts as a simple combo box, so the rest of the code meets only the
    // three named types.
    if (c.type == 0) c.type = CBS_SIMPLE;
    c.inst = cs ? cs->hInstance : 0;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // Must be taken before the window is shrunk below, when the template's full height would be
    // lost.
    c.dropHeight = cs ? cs->cy : wr.bottom - wr.top;
    int width = wr.right - wr.left;
    // A template height of 100 shrinks to the field, 22 with a 16-pixel font, while dropHeight
    // stays 100. A WM_SIZE sent from here finds edit and list still 0, which Layout allows for.
    if (c.type != CBS_SIMPLE)
        SetWindowPos(hwnd, 0, 0, 0, width, FieldHeight(hwnd, c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.type != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        c.edit = CreateWindow("edit", "", es, 0, 0, 1, 1, hwnd, static_cast<HMENU>(kEditId), c.inst, nullptr);
    }
    DWORD lbs = WS_BORDER | (c.listScrolls ? WS_VSCROLL : 0) | ((style & CBS_SORT) ? LBS_SORT : 0);
    if (c.type == CBS_SIMPLE) {
        // The combo box lays its list out itself.
        DWORD ls = lbs | WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        c.list = CreateWindow("listbox", "", ls, 0, 0, 1, 1, hwnd, static_cast<HMENU>(kListId), c.inst, nullptr);
    } else {
        // The pop-up has no id, and receives the combo box's handle as its creation parameter.
        c.list = CreateWindow(kComboListClass, "", lbs | WS_POPUP, 0, 0, width, 1, hwnd, 0, c.inst,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd)));
    }
    // Returning -1 from WM_CREATE makes the creation of the combo box fail, so the parts needed by
    // its type exist in every finished one.
    if (!c.list || (c.type != CBS_DROPDOWNLIST && !c.edit)) return -1;
    Layout(hwnd, c);
    return 0;
}

LRESULT OnDestroy(HWND hwnd, Combo& c) {
    if (c.dropped && GetCapture() == c.list) ReleaseCapture();
    // The drop-down list is a pop-up, not a child: it goes with its combo box.
    if (c.type != CBS_SIMPLE && c.list && IsWindow(c.list)) DestroyWindow(c.list);
    // From here on ToList answers CB_ERR instead of sending to a destroyed window.
    c.list = 0;
    return 0;
}

// The parts are told apart by window handle, not by id, and their notifications are passed on as
// the combo box's own CBN_ codes.
LRESULT OnChildCommand(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
    HWND from = static_cast<HWND>(LOWORD(lParam));
    // The cast to SHORT keeps the sign, without which a negative code such as LBN_ERRSPACE would
    // never match.
    int code = static_cast<SHORT>(HIWORD(lParam));
    if (from && from == c.edit) {
        switch (code) {
        case EN_CHANGE:
            if (!c.settingText) Notify(hwnd, CBN_EDITCHANGE);
            break;
        case EN_UPDATE:
            if (!c.settingText) Notify(hwnd, CBN_EDITUPDATE);
            break;
        case EN_SETFOCUS: Notify(hwnd, CBN_SETFOCUS); break;
        case EN_KILLFOCUS:
            // Leaving the edit cancels an open list; what was highlighted is not taken.
            CloseUp(hwnd, c, false);
            Notify(hwnd, CBN_KILLFOCUS);
            break;
        case EN_MAXTEXT: break;
        default: break;
        }
    } else if (from && from == c.list) {
        // While the list is down a new selection is only a highlight, which CloseUp takes or
        // undoes. With the list closed or always visible it counts at once.
        if (code == LBN_SELCHANGE && !c.dropped) TakeListSelection(hwnd, c);
        if (code == LBN_DBLCLK) Notify(hwnd, CBN_DBLCLK);
        if (code == LBN_ERRSPACE) Notify(hwnd, static_cast<WORD>(CBN_ERRSPACE));
    }
    return 0;
}

bool IsListKey(WPARAM key, Combo& c) {
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) return true;
    // Home and End move in the edit field; in a drop-down list combo box they move in the list.
    return (key == VK_HOME || key == VK_END) && (c.type == CBS_DROPDOWNLIST || c.dropped);
}

LRESULT OnKeyDown(HWND hwnd, Combo& c, WPARAM key, LPARAM lParam) {
    if (key == VK_F4) {
        if (c.dropped)
            CloseUp(hwnd, c, true);
        else
            ShowDropDown(hwnd, c, true);
        return 0;
    }
    // Enter and Esc are used up only while the list is down, the same condition under which
    // WM_GETDLGCODE asks for them.
    if (key == VK_RETURN && c.dropped) {
        CloseUp(hwnd, c, true);
        return 0;
    }
    if (key == VK_ESCAPE && c.dropped) {
        CloseUp(hwnd, c, false);
        return 0;
    }
    // The list does the moving; a selection change it reports comes back through OnChildCommand,
    // which updates the field.
    if (IsListKey(key, c)) SendMessage(c.list, WM_KEYDOWN, key, lParam);
    return 0;
}

LRESULT OnSysKeyDown(HWND hwnd, Combo& c, WPARAM key, LPARAM lParam) {
    // Bit 29 of lParam says that Alt was down for this key; the key state is asked as well, so
    // either is enough.
    bool alt = (lParam & 0x20000000L) || (GetKeyState(VK_MENU) & 0x8000);
    if (alt && (key == VK_DOWN || key == VK_UP) && c.type != CBS_SIMPLE) {
        if (c.dropped)
            CloseUp(hwnd, c, true);
        else
            ShowDropDown(hwnd, c, true);
        return 0;
    }
    return DefWindowProc(hwnd, WM_SYSKEYDOWN, key, lParam);
}

LRESULT OnButtonDown(HWND hwnd, Combo& c, LPARAM lParam) {
    POINT pt = PointOf(lParam);
    HWND want = c.edit ? c.edit : hwnd;
    if (GetFocus() != want) SetFocus(want);
    if (c.type == CBS_SIMPLE) return 0;
    Rect b = ButtonRect(hwnd, c);
    // A drop-down list opens from a click anywhere on it, whereas a combo box with an edit opens
    // only from its button.
    if (c.type == CBS_DROPDOWNLIST || b.Contains(pt)) {
        if (c.dropped) {
            CloseUp(hwnd, c, false);
        } else {
            ShowDropDown(hwnd, c, true);
            if (c.dropped) SendMessage(c.list, kListTrackFromCombo, 0, 0);
        }
    }
    return 0;
}

LRESULT OnFocus(HWND hwnd, Combo& c, bool gained) {
    // The edit takes the focus over, and its EN_SETFOCUS and EN_KILLFOCUS lead to the parent's
    // notifications. Returning here keeps them from being sent twice, and keeps the list open
    // while the focus is merely handed on.
    if (c.edit) {
        if (gained) {
            SetFocus(c.edit);
            SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
        }
        return 0;
    }
    c.focus = gained;
    if (!gained) CloseUp(hwnd, c, false);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
    return 0;
}

LRESULT OnSetText(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
    DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    auto* s = reinterpret_cast<LPCSTR>(lParam);
    if (c.edit) {
        SetEditText(c, s ? s : "");
        return TRUE;
    }
    // A drop-down list shows only its entries: the text selects the entry that begins with it.
    int found = static_cast<int>(ToList(c, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s ? s : "")));
    // Without a match the current entry stays as it was. With one, "Re" makes an entry "Red"
    // current and the field shows the full entry.
    if (found < 0) return CB_ERR;
    SetCurrent(hwnd, c, found);
    return TRUE;
}

LRESULT OnGetText(Combo& c, WPARAM size, LPSTR out) {
    if (c.edit) return SendMessage(c.edit, WM_GETTEXT, size, reinterpret_cast<LPARAM>(out));
    return CopyOut(ItemText(c, Current(c)), out, size);
}

LRESULT OnDroppedRect(HWND hwnd, Combo& c, LPRECT out) {
    if (!out) return CB_ERR;
    GetWindowRect(hwnd, out);
    // dropHeight already includes the field, so it is added to the top: a top of 50 and a height
    // of 100 give 150.
    out->bottom = out->top + c.dropHeight;
    return CB_OKAY;
}

LRESULT OnComboMessage(HWND hwnd, Combo& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    int index = SignedIndex(wParam);
    switch (msg) {
    case CB_ADDSTRING: return ToList(c, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return ToList(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = ToList(c, LB_DELETESTRING, wParam, lParam);
        // Without an edit the field shows the current entry, which the deletion may have changed.
        if (!c.edit) InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_GETCOUNT: return ToList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return Current(c);
    case CB_SETCURSEL: {
        int count = static_cast<int>(ToList(c, LB_GETCOUNT, 0, 0));
        // With three entries, 0 to 2 are accepted. An index of -1 is the way to clear the
        // selection, and it returns CB_ERR just like one out of range.
        if (index < 0 || index >= count) {
            SetCurrent(hwnd, c, -1);  // no entry is current, and the field is empty
            return CB_ERR;
        }
        SetCurrent(hwnd, c, index);
        return index;
    }
    case CB_GETLBTEXT: return ToList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(c, LB_GETTEXTLEN, wParam, 0);
    case CB_RESETCONTENT:
        ToList(c, LB_RESETCONTENT, 0, 0);
        // Empties the edit; a combo box without one is brought up to date by the repaint that
        // follows.
        SetEditText(c, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_FINDSTRING: return ToList(c, LB_FINDSTRING, wParam, lParam);
    case CB_SELECTSTRING: {
        int found = static_cast<int>(ToList(c, LB_FINDSTRING, wParam, lParam));
        // Like CB_SETCURSEL, this sends no CBN_SELCHANGE; that comes only from the user's choice,
        // through TakeListSelection or CloseUp.
        if (found >= 0) SetCurrent(hwnd, c, found);
        return found;
    }
    case CB_LIMITTEXT:
        if (!c.edit) return CB_ERR;
        SendMessage(c.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL: return c.edit ? SendMessage(c.edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
        if (!c.edit) return CB_ERR;
        SendMessage(c.edit, EM_SETSEL, 0, lParam);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            ShowDropDown(hwnd, c, true);
        else
            CloseUp(hwnd, c, false);
        return TRUE;
    case CB_GETITEMDATA: return ToList(c, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return ToList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_GETDROPPEDCONTROLRECT: return OnDroppedRect(hwnd, c, reinterpret_cast<LPRECT>(lParam));
    case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
    default: return CB_ERR;
    }
}

LRESULT OnPaint(HWND hwnd, Combo& c) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, c, hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_combos.Fresh(hwnd);
    if (msg == WM_CREATE) g_combos.FindOrFresh(hwnd);
    Combo* c = g_combos.Find(hwnd);
    if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Relies on the CB_ messages having consecutive numbers between these two; one outside the
    // range would never reach OnComboMessage.
    if (msg >= CB_GETEDITSEL && msg <= CB_GETDROPPEDSTATE) return OnComboMessage(hwnd, *c, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, *c, wParam, lParam);
    case WM_CREATE: return OnCreate(hwnd, *c, lParam);
    case WM_DESTROY: return OnDestroy(hwnd, *c);
    case WM_NCDESTROY: {
        // The record must outlast the default handling; c is not to be used after Drop.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        g_combos.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *c);
    // PaintInto fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(hwnd, *c); return 0;
    case WM_COMMAND: return OnChildCommand(hwnd, *c, wParam, lParam);
    case WM_CTLCOLOR: {
        // The edit and list parts are coloured by the dialog, as the combo box itself is.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessage(parent, WM_CTLCOLOR, wParam, lParam) : 0;
    }
    case kComboCloseUp: CloseUp(hwnd, *c, wParam != 0); return 0;
    case WM_KEYDOWN: return OnKeyDown(hwnd, *c, wParam, lParam);
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, *c, wParam, lParam);
    // Characters below 32 are control codes such as Enter and Esc, which OnKeyDown deals with as
    // keys; they must not reach the list as text to search for.
    case WM_CHAR:
        if (!c->edit && wParam >= 32) SendMessage(c->list, WM_CHAR, wParam, lParam);  // type-ahead
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, *c, lParam);
    case WM_SETFOCUS: return OnFocus(hwnd, *c, true);
    case WM_KILLFOCUS: return OnFocus(hwnd, *c, false);
    case WM_GETDLGCODE:
        // While the list is down, Enter and Esc close it instead of ending the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTMESSAGE : 0);
    case WM_SETTEXT: return OnSetText(hwnd, *c, wParam, lParam);
    case WM_GETTEXT: return OnGetText(*c, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return c->edit ? SendMessage(c->edit, WM_GETTEXTLENGTH, 0, 0)
                       : static_cast<LRESULT>(ItemText(*c, Current(*c)).size());
    case WM_SETFONT:
        // Stored before anything else, because FieldHeight and Layout below measure with it: going
        // from a 16 to a 20-pixel font raises the field from 22 to 26.
        c->font = static_cast<HFONT>(wParam);
        if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
        if (c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
        if (c->type != CBS_SIMPLE) {
            RECT wr{};
            GetWindowRect(hwnd, &wr);
            SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, FieldHeight(hwnd, *c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Needed even though a resize leads here through WM_SIZE: a simple combo box is not
        // resized above, yet its field height changes with the font.
        Layout(hwnd, *c);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return c->font;
    case WM_ENABLE:
        if (c->edit) EnableWindow(c->edit, wParam != 0);
        if (c->list) EnableWindow(c->list, wParam != 0);
        // A disabled combo box must not keep its list open with the mouse captured; the highlight
        // is given up.
        if (!wParam) CloseUp(hwnd, *c, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBox() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "combobox";
    RegisterClass(&wc);
}

}  // namespace user::ctl
