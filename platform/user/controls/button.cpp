// The "button" class: push, default push, check boxes, radio buttons, group boxes, owner-drawn.
#include "platform/user/controls/common.h"

#include <algorithm>

namespace user::ctl {

namespace {

// Keeps one Button record per window in g_buttons, made at WM_NCCREATE and dropped after
// WM_NCDESTROY, and lets mouse, keyboard and BM_ messages change it. SetPushed and SetCheck store
// a new state and draw it at once through Redraw, while WM_PAINT reaches the same PaintInto
// through BeginPaint. A press sets tracking or spaceDown, and only the matching release may lead
// to Click. Click settles the automatic check states first and notifies the parent last, because
// the parent may destroy the window and its record with it.
struct Button {
    // 0 is clear, 1 checked and 2 the grey third state; SetCheck lets 2 through only for the two
    // 3-state types.
    UINT check = 0;
    bool pushed = false;
    bool focus = false;
    // True from a mouse press until its release or the loss of the focus; moves and releases
    // outside that span are ignored.
    bool tracking = false;
    // Set by a space press here and required at key-up, so a space bar pressed in another control
    // and released in this one does not click.
    bool spaceDown = false;
    // 0 until WM_SETFONT gives a handle; it is only stored, never deleted, so the sender keeps
    // ownership.
    HFONT font = 0;
};

StateMap<Button> g_buttons;

// The low four bits hold one type value, not separate flags, so callers compare with ==. It is
// read afresh each time because BM_SETSTYLE can change it.
UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

bool IsCheckType(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPushType(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON; }

RECT ClientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

// The target draws the whole button while SendMessage runs: dis is on the stack, so its address
// must not be kept after the message returns.
void OwnerDraw(HWND hwnd, Button& b, HDC hdc, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) |
                    (b.focus ? ODS_FOCUS : 0);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = ClientOf(hwnd);
    HWND target = NotifyTarget(hwnd);
    if (target) SendMessage(target, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

// The text rectangle of a check box or radio button: right of the box, or left of it with BS_LEFTTEXT.
RECT LabelRect(HWND hwnd, int box) {
    // The extra 4 pixels are the gap between box and text: with a 13-pixel box in a client 100
    // wide, the text gets 17 to 100, or 0 to 83 with BS_LEFTTEXT.
    RECT rc = ClientOf(hwnd);
    if (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT)
        rc.right -= box + 4;
    else
        rc.left += box + 4;
    return rc;
}

// The focus rectangle of a caption drawn in rc: tight round the text's cell, a pixel wider on
// each side, reaching at most a pixel past rc.
void DrawTextFocus(HDC hdc, const std::string& text, RECT rc, UINT format) {
    if (text.empty()) return;
    RECT calc = rc;
    // DT_CALCRECT only measures: it puts the text's extent in calc and draws nothing.
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &calc, format | DT_CALCRECT);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    RECT fr = rc;
    // In an rc from 0 to 100, a text 40 wide gives 30 to 70 here, and 29 to 71 once widened below.
    if (format & DT_CENTER) fr.left = rc.left + (rc.right - rc.left - w) / 2;
    fr.right = fr.left + w;
    if (format & DT_VCENTER) fr.top = rc.top + (rc.bottom - rc.top - h) / 2;
    fr.bottom = fr.top + h;
    // The limits matter for a caption wider than rc: 140 pixels centred in 0 to 100 would start at
    // -20, and is cut to -1 and 101.
    fr.left = std::max(fr.left - 1, rc.left - 1);
    fr.right = std::min(fr.right + 1, rc.right + 1);
    DrawFocusRect(hdc, &fr);
}

void DrawLabel(HDC hdc, const std::string& text, RECT rc, UINT format, bool focus) {
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, format);
    if (focus) DrawTextFocus(hdc, text, rc, format);
}

void DrawCheckBox(HWND hwnd, Button& b, HDC hdc, UINT type) {
    RECT rc = ClientOf(hwnd);
    int h = rc.bottom - rc.top;
    // The box is 13 pixels, or the client's height if that is less; in a client 20 high it sits at
    // by = 3.
    int box = h < 13 ? h : 13;
    bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    int bx = leftText ? rc.right - box : 0;
    int by = (h - box) / 2;
    RECT br{bx, by, bx + box, by + box};
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    if (IsRadioType(type)) {
        HBRUSH fill = CreateSolidBrush(b.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        HPEN pen = CreatePen(PS_SOLID, 1, frame);
        HGDIOBJ oldB = SelectObject(hdc, fill);
        HGDIOBJ oldP = SelectObject(hdc, pen);
        Ellipse(hdc, br.left, br.top, br.right, br.bottom);
        if (b.check) {
            HBRUSH dot = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
            // Selecting the dot takes the fill brush out of the DC, and selecting fill again frees
            // the dot, since a GDI object must not be deleted while selected.
            SelectObject(hdc, dot);
            Ellipse(hdc, br.left + 3, br.top + 3, br.right - 3, br.bottom - 3);
            SelectObject(hdc, fill);
            DeleteObject(dot);
        }
        // The DC's own brush and pen go back first, so that pen and fill are no longer selected
        // when they are deleted.
        SelectObject(hdc, oldB);
        SelectObject(hdc, oldP);
        DeleteObject(pen);
        DeleteObject(fill);
    } else {
        FillSolid(hdc, br, b.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        FrameSolid(hdc, br, frame);
        if (b.check == 1) {
            // A cross from corner to corner, as the check mark was drawn.
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ oldP = SelectObject(hdc, pen);
            // LineTo leaves out its end point, hence the uneven offsets: in a 13-pixel box at 0,0
            // the strokes run from 1,1 to 11,11 and from 11,1 to 1,11, inside the frame.
            MoveTo(hdc, br.left + 1, br.top + 1);
            LineTo(hdc, br.right - 1, br.bottom - 1);
            MoveTo(hdc, br.right - 2, br.top + 1);
            LineTo(hdc, br.left, br.bottom - 1);
            SelectObject(hdc, oldP);
            DeleteObject(pen);
        } else if (b.check == 2) {
            RECT in{br.left + 2, br.top + 2, br.right - 2, br.bottom - 2};
            FillSolid(hdc, in, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    DrawLabel(hdc, TextOf(hwnd), LabelRect(hwnd, box), DT_SINGLELINE | DT_VCENTER | DT_LEFT, b.focus);
}

void DrawGroupBox(HWND hwnd, Button& b, HDC hdc, HBRUSH brush) {
    RECT rc = ClientOf(hwnd);
    std::string text = TextOf(hwnd);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int th = tm.tmHeight > 0 ? tm.tmHeight : 12;
    // The frame starts half a text line down, so that the caption sits across its top edge: with
    // 16-pixel text the line is at 8.
    RECT frame{rc.left, rc.top + th / 2, rc.right, rc.bottom};
    FrameSolid(hdc, frame, GetSysColor(COLOR_WINDOWFRAME));
    if (!text.empty()) {
        RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + th};
        RECT calc = tr;
        DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
        // The caption's strip is filled over the frame already drawn, making the gap in the line,
        // and the text goes on top; the three steps must keep this order.
        RECT back{tr.left - 2, tr.top, calc.right + 2, tr.bottom};
        // A long caption must not wipe out the frame's right edge.
        if (back.right > rc.right - 1) back.right = rc.right - 1;
        FillRect(hdc, &back, brush);
        DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_LEFT);
    }
}

void DrawPush(HWND hwnd, Button& b, HDC hdc, HBRUSH brush, UINT type) {
    RECT rc = ClientOf(hwnd);
    FillRect(hdc, &rc, brush);  // the cut corners show the parent's colour
    Rect in = PushFace(hdc, rc, b.pushed, type == BS_DEFPUSHBUTTON);
    // A pushed button's caption, and the focus rectangle worked out from the same in, move one
    // pixel right and down with the face.
    if (b.pushed) in = in.Offset(1, 1);
    std::string text = TextOf(hwnd);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &in, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SetBkMode(hdc, oldMode);
    // Round the caption, kept off the two-pixel bevel.
    if (b.focus) {
        RECT face{in.left + 3, in.top, in.right - 3, in.bottom};
        DrawTextFocus(hdc, text, face, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

void PaintInto(HWND hwnd, Button& b, HDC hdc, UINT action) {
    UINT type = TypeOf(hwnd);
    // The display context may reach onto the dialog; a button paints only itself.
    RECT rc = ClientOf(hwnd);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    HFONT oldFont = SelectFontOrSystem(hdc, b.font);
    Colours c = AskColours(hwnd, hdc, CTLCOLOR_BTN);
    if (type == BS_OWNERDRAW) {
        OwnerDraw(hwnd, b, hdc, action);
    } else {
        bool enabled = IsWindowEnabled(hwnd);
        if (IsPushType(type) && c.owned) SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        // Set after the push button's text colour, so that a disabled button ends up grey
        // whichever colour came before.
        if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        if (type == BS_GROUPBOX) {
            DrawGroupBox(hwnd, b, hdc, c.brush);
        } else if (IsCheckType(type) || IsRadioType(type)) {
            RECT rc = ClientOf(hwnd);
            FillRect(hdc, &rc, c.brush);
            DrawCheckBox(hwnd, b, hdc, type);
        } else {
            DrawPush(hwnd, b, hdc, c.brush, type);
        }
    }
    ReleaseColours(c);
    if (oldFont) SelectObject(hdc, oldFont);
}

// State changes are drawn at once, as the user presses, releases or moves the focus.
void Redraw(HWND hwnd, Button& b, UINT action) {
    // The caller has already stored the new state, so nothing is lost for a hidden button:
    // WM_PAINT later draws from the same record.
    if (!IsWindowVisible(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    PaintInto(hwnd, b, hdc, action);
    ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, Button& b, bool pushed) {
    // OnMouseMove calls this for each move while tracking; without the test the button would be
    // redrawn every time.
    if (b.pushed == pushed) return;
    b.pushed = pushed;
    Redraw(hwnd, b, ODA_SELECT);
}

void SetCheck(HWND hwnd, Button& b, UINT v) {
    UINT type = TypeOf(hwnd);
    if (!IsCheckType(type) && !IsRadioType(type)) return;
    // A value of 5 becomes 1 for a plain check box or a radio button, and 2 for the 3-state types.
    if (type != BS_3STATE && type != BS_AUTO3STATE) v = v ? 1 : 0;
    if (v > 2) v = 2;
    if (b.check == v) return;
    b.check = v;
    Redraw(hwnd, b, ODA_DRAWENTIRE);
}

// An automatic radio button clears the other radio buttons of its group (WS_GROUP to WS_GROUP).
void UncheckGroupSiblings(HWND hwnd) {
    // Walks back to the sibling that opens the group, or to the first sibling if none has
    // WS_GROUP. Among A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, clears A and
    // B, and stops at D.
    HWND start = hwnd;
    while (!(GetWindowLong(start, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev) break;
        start = prev;
    }
    for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The start window usually has WS_GROUP itself and must not end the loop on its first
        // step.
        if (w != start && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
        // Siblings are recognised by their WM_GETDLGCODE answer, not by class. BM_SETCHECK does
        // not notify the parent, so clearing them causes no further clicks.
        if (w != hwnd && (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(w, BM_SETCHECK, 0, 0);
    }
}

// The types that are not automatic only notify here; their check changes when someone sends
// BM_SETCHECK.
void Click(HWND hwnd, Button& b) {
    UINT type = TypeOf(hwnd);
    if (type == BS_AUTOCHECKBOX) SetCheck(hwnd, b, b.check ? 0 : 1);
    // Cycles 0, 1, 2 and back to 0.
    if (type == BS_AUTO3STATE) SetCheck(hwnd, b, (b.check + 1) % 3);
    if (type == BS_AUTORADIOBUTTON) {
        SetCheck(hwnd, b, 1);
        UncheckGroupSiblings(hwnd);
    }
    Notify(hwnd, BN_CLICKED);  // may destroy the window: nothing after this
}

LRESULT OnPaint(HWND hwnd, Button& b) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, b, hdc, ODA_DRAWENTIRE);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, Button& b) {
    if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // With the capture, the release arrives here even when the mouse is no longer over the button,
    // so tracking can end.
    SetCapture(hwnd);
    b.tracking = true;
    SetPushed(hwnd, b, true);
    return 0;
}

// Dragging off the button raises it and dragging back presses it again, so pushed always tells
// whether a release at this point would click.
LRESULT OnMouseMove(HWND hwnd, Button& b, LPARAM lParam) {
    if (!b.tracking) return 0;
    Rect rc = ClientOf(hwnd);
    SetPushed(hwnd, b, rc.Contains(PointOf(lParam)));
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, Button& b, LPARAM lParam) {
    if (!b.tracking) return 0;
    // Must run while tracking is still set: it brings pushed up to date for the point of release,
    // which may differ from the last move.
    OnMouseMove(hwnd, b, lParam);
    b.tracking = false;
    ReleaseCapture();
    // Saved because the next call clears pushed; the button is drawn raised before Click, after
    // which the record may be gone.
    bool click = b.pushed;
    SetPushed(hwnd, b, false);
    if (click) Click(hwnd, b);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, Button& b, WPARAM key, LPARAM lParam) {
    // Bit 30 of lParam marks a key that was already down, so auto-repeat of a held space bar is
    // ignored.
    if (key != VK_SPACE || (lParam & 0x40000000L) || TypeOf(hwnd) == BS_GROUPBOX) return 0;
    b.spaceDown = true;
    SetPushed(hwnd, b, true);
    return 0;
}

LRESULT OnKeyUp(HWND hwnd, Button& b, WPARAM key) {
    if (key != VK_SPACE || !b.spaceDown) return 0;
    b.spaceDown = false;
    bool click = b.pushed;
    SetPushed(hwnd, b, false);
    if (click) Click(hwnd, b);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, Button& b) {
    b.focus = true;
    Redraw(hwnd, b, ODA_FOCUS);
    return 0;
}

// Losing the focus cancels a press: with tracking, spaceDown and pushed cleared, the later release
// finds nothing to click. An owner-drawn button gets a separate WM_DRAWITEM for the selection and
// for the focus.
LRESULT OnKillFocus(HWND hwnd, Button& b) {
    b.focus = false;
    if (b.tracking) {
        b.tracking = false;
        ReleaseCapture();
    }
    b.spaceDown = false;
    if (b.pushed) {
        b.pushed = false;
        Redraw(hwnd, b, ODA_SELECT);
    }
    Redraw(hwnd, b, ODA_FOCUS);
    return 0;
}

// The dialog manager reads these codes to handle the default button and the arrow keys, and
// UncheckGroupSiblings depends on DLGC_RADIOBUTTON.
LRESULT OnGetDlgCode(HWND hwnd) {
    switch (TypeOf(hwnd)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

LRESULT OnSetStyle(HWND hwnd, Button& b, WPARAM style, LPARAM lParam) {
    LONG old = GetWindowLong(hwnd, GWL_STYLE);
    // Only the low word, with the button type, is replaced; WS_VISIBLE, WS_GROUP and the other
    // high bits stay. 0x50010000 with style 1 becomes 0x50010001.
    SetWindowLong(hwnd, GWL_STYLE, (old & ~0xFFFFL) | (style & 0xFFFF));
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_buttons.Fresh(hwnd);
    if (msg == WM_CREATE) g_buttons.FindOrFresh(hwnd);
    Button* b = g_buttons.Find(hwnd);
    if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY: {
        // The default handling comes first and the record goes last; b must not be used after
        // Drop.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        g_buttons.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *b);
    // Nothing is erased here. PaintInto fills what each type needs, and for a group box that is
    // only the frame and the caption's strip, so the controls inside it are not painted over.
    case WM_ERASEBKGND: return 1;
    // With CS_DBLCLKS the second press of a quick pair arrives as a double-click; taking it as a
    // press keeps fast clicking from losing every other click.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, *b);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *b, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *b, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *b, wParam, lParam);
    case WM_KEYUP: return OnKeyUp(hwnd, *b, wParam);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *b);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, *b);
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd);
    case WM_NCHITTEST:
        // Lets the mouse through to the controls that lie within the group box.
        if (TypeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFONT:
        b->font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return b->font;
    case BM_GETCHECK: return b->check;
    case BM_SETCHECK: SetCheck(hwnd, *b, wParam); return 0;
    // The low two bits are the check state, 4 means pushed and 8 focused: a checked button with
    // the focus gives 9.
    case BM_GETSTATE: return b->check | (b->pushed ? 0x0004 : 0) | (b->focus ? 0x0008 : 0);
    case BM_SETSTATE: SetPushed(hwnd, *b, wParam != 0); return 0;
    case BM_SETSTYLE: return OnSetStyle(hwnd, *b, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterButton() {
    WNDCLASS wc{};
    // CS_HREDRAW and CS_VREDRAW repaint the whole button on a change of size, as centred captions
    // and boxes move. CS_PARENTDC is why PaintInto clips to the client area.
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ButtonProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "button";
    RegisterClass(&wc);
}

}  // namespace user::ctl
