// The "edit" class (single line): caret, selection, clipboard, text limit, horizontal scrolling.
#include "platform/user/controls/common.h"

#include <cstring>

namespace user::ctl {

namespace {

// The default limit of a single-line field, as large as a 16-bit text block allows comfortably.
constexpr int kDefaultLimit = 30000;
// Kept blank at the left and right of the text only; vertically TextTop centres the line in the
// whole client height.
constexpr int kMargin = 2;

// Positions are byte offsets into text, not character counts. The anchor may lie on either side of
// the caret, so code that needs an ordered range goes through SelMin and SelMax.
struct Edit {
    std::string text;
    int anchor = 0;  // the fixed end of the selection
    int caret = 0;   // the moving end, where the caret stands
    // Counted in bytes and enforced by ReplaceSel alone. A text given at creation or by WM_SETTEXT
    // may be longer; then the room counts as 0 and nothing can be added until enough has been
    // deleted.
    int limit = kDefaultLimit;
    int scroll = 0;  // first byte shown when the text scrolls horizontally
    HFONT font = 0;
    bool focus = false;
    // Set by a button press, which also takes the mouse capture, and cleared by the release or by
    // losing the focus.
    bool tracking = false;
    bool shift = false;  // shift key seen going down while focused
    bool ctrl = false;
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    bool typing = false;  // the last change was typing at the caret: more typing joins it
    // Set in OnCreate when the parent is a combo box; the list keys then go to the parent instead
    // of acting here.
    bool inCombo = false;
};

// The map holds pointers to separate objects, so an Edit& in use stays valid while other fields
// are created or destroyed, for instance by a parent handling a notification.
StateMap<Edit> g_edits;

LONG StyleOf(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE); }
bool AutoScrolls(HWND hwnd) { return (StyleOf(hwnd) & ES_AUTOHSCROLL) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

int SelMin(const Edit& e) { return e.anchor < e.caret ? e.anchor : e.caret; }
int SelMax(const Edit& e) { return e.anchor < e.caret ? e.caret : e.anchor; }

// A display context with the field's font, for measuring outside a paint.
class Measure {
public:
    Measure(HWND hwnd, HFONT font) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {
        if (hdc_) old_ = SelectFontOrSystem(hdc_, font);
    }
    // The old font goes back in before ReleaseDC, so the DC is not given back with the field's
    // font still selected.
    ~Measure() {
        if (!hdc_) return;
        if (old_) SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    // Pixel width of the bytes from `from` up to but not including `to`. An empty or reversed
    // range gives 0, which callers rely on when the caret stands at the scroll position.
    int Width(const std::string& s, int from, int to) const {
        if (!hdc_ || to <= from) return 0;
        return LOWORD(GetTextExtent(hdc_, s.data() + from, to - from));
    }
    // The fallback of 12 keeps the caret height and the vertical centring positive when the font
    // cannot be measured.
    int Height() const {
        TEXTMETRIC tm{};
        if (!hdc_ || !GetTextMetrics(hdc_, &tm) || tm.tmHeight <= 0) return 12;
        return tm.tmHeight;
    }

private:
    HWND hwnd_;
    HDC hdc_;
    HFONT old_ = 0;
};

// For i inside the text the result is at least i + 1, even where AnsiNext stays put on a zero
// byte. Loops that step with NextPos need this progress to end.
int NextPos(const std::string& s, int i) {
    if (i >= static_cast<int>(s.size())) return static_cast<int>(s.size());
    const char* p = AnsiNext(s.c_str() + i);
    int n = static_cast<int>(p - s.c_str());
    int len = static_cast<int>(s.size());
    return n <= i ? i + 1 : (n > len ? len : n);  // a cut-off sequence ends at the text's end
}

// For i above 0 the result is below i, so the loops in EnsureCaretVisible and ReplaceSel that walk
// back with it come to an end.
int PrevPos(const std::string& s, int i) {
    if (i <= 0) return 0;
    const char* p = AnsiPrev(s.c_str(), s.c_str() + i);
    int n = static_cast<int>(p - s.c_str());
    return n < i ? n : i - 1;
}

int ClampPos(const std::string& s, int i) {
    int len = static_cast<int>(s.size());
    return i < 0 ? 0 : (i > len ? len : i);
}

RECT TextArea(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    rc.left += kMargin;
    rc.right -= kMargin;
    // A field narrower than its margins gets an empty area, not a reversed one: a client width of
    // 3 gives left 2 and right 1, and right is raised to 2.
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

int TextTop(HWND hwnd, int lineHeight) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    int spare = rc.bottom - rc.top - lineHeight;
    return spare > 0 ? spare / 2 : 0;
}

// Settles e.scroll for the current text and caret. It must run after either changes and before
// Redraw or PlaceCaret, since both measure from e.scroll.
void EnsureCaretVisible(HWND hwnd, Edit& e) {
    if (!AutoScrolls(hwnd)) {
        e.scroll = 0;
        return;
    }
    if (e.caret < e.scroll) e.scroll = e.caret;
    Measure m(hwnd, e.font);
    RECT area = TextArea(hwnd);
    int avail = area.right - area.left;
    if (m.Width(e.text, e.scroll, e.caret) <= avail) return;
    // Walk back from the caret over what fits: the cost follows the field's width, not the text's length.
    int p = e.caret;
    // With 40 pixels available, glyphs 8 wide and the caret at 12, the walk accepts 11 down to 7
    // (5 glyphs, 40 pixels), stops at 6 and leaves scroll at 7.
    while (p > 0) {
        int q = PrevPos(e.text, p);
        if (m.Width(e.text, q, e.caret) > avail) break;
        p = q;
    }
    e.scroll = p;
}

void PlaceCaret(HWND hwnd, Edit& e) {
    // The caret is shared by the thread's windows, so a field without the focus must not move it.
    if (!e.focus) return;
    Measure m(hwnd, e.font);
    int x = TextArea(hwnd).left + m.Width(e.text, e.scroll, e.caret);
    // In the blank column that ends the glyph before, so the caret never hides a thin first stroke.
    SetCaretPos(x - 1, TextTop(hwnd, m.Height()));
}

void DrawRun(HDC hdc, int& x, int y, const RECT& clip, const std::string& s, int from, int to) {
    if (to <= from || x >= clip.right) return;
    // Only what can show: every character is at least a pixel wide and at most four bytes long.
    int cap = from + 4 * (clip.right - x + 1);
    // With from 0, x 2 and clip.right 52 the cap is 4 * 51 = 204 bytes. The cut then backs off
    // over UTF-8 continuation bytes (10xxxxxx), so it does not fall inside a character.
    if (to > cap) {
        to = cap;
        while (to > from && (static_cast<unsigned char>(s[static_cast<size_t>(to)]) & 0xC0) == 0x80) --to;
    }
    ExtTextOut(hdc, x, y, ETO_CLIPPED, &clip, s.data() + from, static_cast<UINT>(to - from), nullptr);
    // x is the caller's variable: moving it by the drawn width makes the next run start where this
    // one ended.
    x += LOWORD(GetTextExtent(hdc, s.data() + from, to - from));
}

void PaintInto(HWND hwnd, Edit& e, HDC hdc) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // The class uses CS_PARENTDC, so the DC may be clipped to the parent's area; without this the
    // field could draw over its neighbours.
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    HFONT oldFont = SelectFontOrSystem(hdc, e.font);
    Colours c = AskColours(hwnd, hdc, CTLCOLOR_EDIT);
    FillRect(hdc, &rc, c.brush);
    // Has to follow AskColours, which sets the text colour itself and would overwrite the grey.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    RECT area = TextArea(hwnd);
    int x = area.left, y = TextTop(hwnd, tm.tmHeight > 0 ? tm.tmHeight : 12);
    int len = static_cast<int>(e.text.size());
    bool showSel = (e.focus || (StyleOf(hwnd) & ES_NOHIDESEL)) && e.anchor != e.caret;
    // Without a visible selection both ends are len, so the first run draws everything and the
    // other two are empty. With scroll 4, a selection of 2 to 6 and 10 bytes, the runs become 4-4,
    // 4-6 and 6-10.
    int s0 = showSel ? SelMin(e) : len, s1 = showSel ? SelMax(e) : len;
    if (s0 < e.scroll) s0 = e.scroll;
    if (s1 < e.scroll) s1 = e.scroll;
    DrawRun(hdc, x, y, area, e.text, e.scroll, s0);
    if (s1 > s0) {
        COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        COLORREF oldBack = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        int oldMode = SetBkMode(hdc, OPAQUE);
        DrawRun(hdc, x, y, area, e.text, s0, s1);
        SetBkMode(hdc, oldMode);
        SetBkColor(hdc, oldBack);
        SetTextColor(hdc, oldText);
    }
    DrawRun(hdc, x, y, area, e.text, s1, len);
    ReleaseColours(c);
    if (oldFont) SelectObject(hdc, oldFont);
}

// Paints at once instead of invalidating. The caret is drawn by inverting pixels, so it is hidden
// during the paint; otherwise its later removal would leave marks on the new picture.
void Redraw(HWND hwnd, Edit& e) {
    if (IsWindowVisible(hwnd)) {
        if (e.focus) HideCaret(hwnd);
        HDC hdc = GetDC(hwnd);
        if (hdc) {
            PaintInto(hwnd, e, hdc);
            ReleaseDC(hwnd, hdc);
        }
        if (e.focus) ShowCaret(hwnd);
    }
    PlaceCaret(hwnd, e);
}

// Callers store and draw the new text first, so a parent that reads the field while handling
// either code gets the new content.
void Changed(HWND hwnd) {
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with s, taking only what the limit and, without horizontal scrolling,
// the field's width allow. Returns false when the text did not change.
bool ReplaceSel(HWND hwnd, Edit& e, std::string s, bool typed = false) {
    // A single-line field keeps only the first line of what it is given.
    size_t eol = s.find_first_of("\r\n");
    // Cut before the limits are applied, so lines dropped here do not count as text that found no
    // room and cause no EN_MAXTEXT.
    if (eol != std::string::npos) s.resize(eol);
    int a = SelMin(e), b = SelMax(e);
    // The selection is taken out before the room is counted, so replaced bytes can be reused: with
    // limit 10, 10 bytes of text and 3 selected, base has 7 and the room is 3.
    std::string base = e.text.substr(0, static_cast<size_t>(a)) + e.text.substr(static_cast<size_t>(b));
    int room = e.limit - static_cast<int>(base.size());
    if (room < 0) room = 0;
    int take = 0;
    // Takes whole characters: with room for 4 bytes and two characters of 3 bytes each, take stops
    // at 3.
    while (take < static_cast<int>(s.size())) {
        int next = NextPos(s, take);
        if (next > room) break;
        take = next;
    }
    // Without ES_AUTOHSCROLL the complete result, including the part after the insertion, must fit
    // the field. Characters are dropped from the end of s until it does; a pure deletion skips the
    // measuring.
    if (!AutoScrolls(hwnd) && take > 0) {
        Measure m(hwnd, e.font);
        RECT area = TextArea(hwnd);
        int avail = area.right - area.left;
        // Every character is at least a pixel wide and at most four bytes long: no more can fit.
        int cap = 4 * (avail + 1);
        if (take > cap) {
            take = cap;
            while (take > 0 && (static_cast<unsigned char>(s[static_cast<size_t>(take)]) & 0xC0) == 0x80) --take;
        }
        std::string tail = base.substr(static_cast<size_t>(a));
        while (take > 0) {
            std::string trial = base.substr(0, static_cast<size_t>(a)) + s.substr(0, static_cast<size_t>(take)) + tail;
            if (m.Width(trial, 0, static_cast<int>(trial.size())) <= avail) break;
            take = PrevPos(s, take);
        }
    }
    bool full = take < static_cast<int>(s.size());
    bool changed = b > a || take > 0;
    // Typing that continues a run keeps the snapshot from the run's start, so one undo takes back
    // the whole run. Typing over a selection starts a new snapshot.
    if (changed && !(typed && e.typing && a == b)) {
        e.canUndo = true;
        e.undoText = e.text;
        e.undoAnchor = e.anchor;
        e.undoCaret = e.caret;
    }
    e.text = base.substr(0, static_cast<size_t>(a)) + s.substr(0, static_cast<size_t>(take)) +
             base.substr(static_cast<size_t>(a));
    e.anchor = e.caret = a + take;
    e.typing = typed && changed;
    EnsureCaretVisible(hwnd, e);
    Redraw(hwnd, e);
    // Both notifications come last, when text, caret and screen agree. EN_MAXTEXT may come with or
    // without a change, as part of s may have fitted.
    if (changed) Changed(hwnd);
    if (full) Notify(hwnd, EN_MAXTEXT);
    return changed;
}

void MoveCaret(HWND hwnd, Edit& e, int pos, bool extend) {
    // Moving the caret ends the typing run, so the next typed character gets its own undo
    // snapshot.
    e.typing = false;
    e.caret = ClampPos(e.text, pos);
    if (!extend) e.anchor = e.caret;
    EnsureCaretVisible(hwnd, e);
    Redraw(hwnd, e);
}

void CopySel(HWND hwnd, Edit& e) {
    int a = SelMin(e), b = SelMax(e);
    // An empty selection returns before the clipboard is opened, so copying nothing leaves the
    // clipboard's content alone.
    if (b <= a || !OpenClipboard(hwnd)) return;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(b - a + 1));
    if (h) {
        char* p = static_cast<char*>(GlobalLock(h));
        if (p) {
            std::memcpy(p, e.text.data() + a, static_cast<size_t>(b - a));
            p[b - a] = 0;
            GlobalUnlock(h);
            // From here the clipboard owns the block, so it is neither freed nor touched again;
            // only the branch where locking failed frees it.
            SetClipboardData(CF_TEXT, h);
        } else {
            GlobalFree(h);
        }
    }
    CloseClipboard();
}

void Paste(HWND hwnd, Edit& e) {
    if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
    std::string s;
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        if (p) {
            // The block's size bounds the search for the terminating zero, as another program may
            // have supplied data without one.
            DWORD size = GlobalSize(h);
            size_t n = 0;
            while (n < size && p[n]) ++n;
            s.assign(p, n);
            GlobalUnlock(h);
        }
    }
    // Closed before ReplaceSel, whose notifications run the parent's code; that code can then open
    // the clipboard itself.
    CloseClipboard();
    if (!s.empty()) ReplaceSel(hwnd, e, s);
}

void Cut(HWND hwnd, Edit& e) {
    if (ReadOnly(hwnd)) return;
    CopySel(hwnd, e);
    if (e.anchor != e.caret) ReplaceSel(hwnd, e, "");
}

// Deletes the selection if there is one; otherwise it first selects the neighbouring character by
// moving the anchor. At either end of the text there is no neighbour and nothing is sent.
void DeleteOne(HWND hwnd, Edit& e, bool forward) {
    if (ReadOnly(hwnd)) return;
    if (e.anchor == e.caret) {
        int other = forward ? NextPos(e.text, e.caret) : PrevPos(e.text, e.caret);
        if (other == e.caret) return;
        e.anchor = other;
    }
    ReplaceSel(hwnd, e, "");
}

int PosFromX(HWND hwnd, Edit& e, int x) {
    Measure m(hwnd, e.font);
    int left = TextArea(hwnd).left;
    int pos = e.scroll, prevX = left;
    while (pos < static_cast<int>(e.text.size())) {
        int next = NextPos(e.text, pos);
        int nx = left + m.Width(e.text, e.scroll, next);
        // The midpoint of a glyph decides. With the left edge at 2 and a first glyph 8 wide, x = 5
        // is below (2 + 10) / 2 = 6 and gives the glyph's start; x = 6 goes on to the next one.
        if (x < (prevX + nx) / 2) return pos;
        pos = next;
        prevX = nx;
    }
    return pos;
}

bool IsWordByte(char c) { return c != ' ' && c != '\t'; }

// Ctrl+Left and Ctrl+Right jump to the start of the previous or next word.
int WordLeft(const std::string& s, int i) {
    while (i > 0 && !IsWordByte(s[static_cast<size_t>(i - 1)])) --i;
    while (i > 0 && IsWordByte(s[static_cast<size_t>(i - 1)])) --i;
    // Blanks are skipped first, then the word: in "foo bar" position 6 gives 4, and 4 gives 0.
    return i;
}

// Skips the rest of the word, then the blanks behind it: in "foo bar" position 1 gives 4, and 4
// gives 7, the text's end.
int WordRight(const std::string& s, int i) {
    int n = static_cast<int>(s.size());
    while (i < n && IsWordByte(s[static_cast<size_t>(i)])) ++i;
    while (i < n && !IsWordByte(s[static_cast<size_t>(i)])) ++i;
    return i;
}

// Undo swaps the text with the one before the last change, so a second undo redoes it.
bool Undo(HWND hwnd, Edit& e) {
    if (!e.canUndo || ReadOnly(hwnd)) return false;
    // canUndo stays set, since the swapped-out text is now the one to return to.
    std::swap(e.text, e.undoText);
    std::swap(e.anchor, e.undoAnchor);
    std::swap(e.caret, e.undoCaret);
    e.typing = false;
    e.anchor = ClampPos(e.text, e.anchor);
    e.caret = ClampPos(e.text, e.caret);
    EnsureCaretVisible(hwnd, e);
    Redraw(hwnd, e);
    Changed(hwnd);
    return true;
}

// Keys that belong to the combo box when the field is its edit part.
bool ComboKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_F4 ||
           key == VK_RETURN || key == VK_ESCAPE;
}

LRESULT OnCreate(HWND hwnd, Edit& e, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (cs && cs->lpszName) e.text = cs->lpszName;
    char cls[16] = {};
    HWND parent = GetParent(hwnd);
    // The class name is compared without regard to case.
    if (parent && GetClassName(parent, cls, sizeof cls) > 0) e.inCombo = CompareNoCase(cls, "combobox") == 0;
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, Edit& e, WPARAM key, LPARAM lParam) {
    // Comes before the key handling, so in a combo box the list keys neither move the caret here
    // nor change the selection.
    if (e.inCombo && ComboKey(key)) return SendMessage(GetParent(hwnd), WM_KEYDOWN, key, lParam);
    bool shift = ShiftDown(e.shift);
    bool ctrl = e.ctrl || (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key) {
    case VK_SHIFT: e.shift = true; break;
    case VK_CONTROL: e.ctrl = true; break;
    case VK_LEFT:
        // With Ctrl the caret jumps by words. Without Shift, a plain arrow on a selection does not
        // step: it collapses the selection to its left end, as VK_RIGHT does to its right end.
        if (ctrl)
            MoveCaret(hwnd, e, WordLeft(e.text, e.caret), shift);
        else if (shift || e.anchor == e.caret)
            MoveCaret(hwnd, e, PrevPos(e.text, e.caret), shift);
        else
            MoveCaret(hwnd, e, SelMin(e), false);
        break;
    case VK_RIGHT:
        if (ctrl)
            MoveCaret(hwnd, e, WordRight(e.text, e.caret), shift);
        else if (shift || e.anchor == e.caret)
            MoveCaret(hwnd, e, NextPos(e.text, e.caret), shift);
        else
            MoveCaret(hwnd, e, SelMax(e), false);
        break;
    case VK_HOME: MoveCaret(hwnd, e, 0, shift); break;
    case VK_END: MoveCaret(hwnd, e, static_cast<int>(e.text.size()), shift); break;
    case VK_DELETE:
        if (shift)
            Cut(hwnd, e);
        else
            DeleteOne(hwnd, e, true);
        break;
    case VK_INSERT:
        if (shift)
            Paste(hwnd, e);
        else if (ctrl)
            CopySel(hwnd, e);
        break;
    default: break;
    }
    return 0;
}

LRESULT OnChar(HWND hwnd, Edit& e, WPARAM ch) {
    switch (ch) {
    case 3: CopySel(hwnd, e); return 0;    // Ctrl+C
    case 22: Paste(hwnd, e); return 0;     // Ctrl+V
    case 24: Cut(hwnd, e); return 0;       // Ctrl+X
    case 26: Undo(hwnd, e); return 0;      // Ctrl+Z
    case VK_BACK: DeleteOne(hwnd, e, false); return 0;
    default: break;
    }
    // Remaining control codes, such as Enter and Tab, are swallowed here and do not enter the
    // text.
    if (ch < 32 || ch > 255 || ReadOnly(hwnd)) return 0;
    char c = static_cast<char>(ch);
    LONG style = StyleOf(hwnd);
    if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Passed as typed, so a run of characters shares one undo step.
    ReplaceSel(hwnd, e, std::string(1, c), true);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, Edit& e, WPARAM keys, LPARAM lParam) {
    // The focus comes first, so that MoveCaret below finds e.focus set and places a caret that
    // exists.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    POINT pt = PointOf(lParam);
    MoveCaret(hwnd, e, PosFromX(hwnd, e, pt.x), (keys & MK_SHIFT) != 0);
    SetCapture(hwnd);
    e.tracking = true;
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, Edit& e, LPARAM lParam) {
    if (!e.tracking) return 0;
    POINT pt = PointOf(lParam);
    RECT area = TextArea(hwnd);
    // Left of the area the caret goes one character before the first one shown, and MoveCaret then
    // scrolls to it. Each further mouse message moves one more.
    int pos;
    if (pt.x < area.left && AutoScrolls(hwnd))
        pos = PrevPos(e.text, e.scroll);  // dragging past the left edge scrolls back
    else
        pos = PosFromX(hwnd, e, pt.x);
    if (pos != e.caret) MoveCaret(hwnd, e, pos, true);
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, Edit& e) {
    if (e.tracking) {
        e.tracking = false;
        ReleaseCapture();
    }
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, Edit& e, LPARAM lParam) {
    int pos = PosFromX(hwnd, e, PointOf(lParam).x);
    // Grows both ways from the click: in "foo bar" position 5 gives 4 to 7. Between two blanks
    // neither loop moves and the selection is empty.
    int a = pos, b = pos;
    while (a > 0 && IsWordByte(e.text[static_cast<size_t>(a - 1)])) --a;
    while (b < static_cast<int>(e.text.size()) && IsWordByte(e.text[static_cast<size_t>(b)])) ++b;
    e.anchor = a;
    MoveCaret(hwnd, e, b, true);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, Edit& e) {
    // Set before PlaceCaret, which does nothing for a field without the focus.
    e.focus = true;
    // A key released while another window had the focus sends no WM_KEYUP here, so the tracked
    // state starts afresh.
    e.shift = e.ctrl = false;
    Measure m(hwnd, e.font);
    CreateCaret(hwnd, 0, 1, m.Height());
    PlaceCaret(hwnd, e);
    ShowCaret(hwnd);
    Redraw(hwnd, e);
    Notify(hwnd, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd, Edit& e) {
    // Cleared first, so the Redraw below leaves the destroyed caret alone and hides the selection
    // unless ES_NOHIDESEL is set.
    e.focus = false;
    e.shift = e.ctrl = false;
    if (e.tracking) {
        e.tracking = false;
        ReleaseCapture();
    }
    DestroyCaret();
    Redraw(hwnd, e);
    Notify(hwnd, EN_KILLFOCUS);
    return 0;
}

LRESULT OnSetSel(HWND hwnd, Edit& e, WPARAM noScroll, LPARAM lParam) {
    int start = static_cast<SHORT>(LOWORD(lParam));
    int end = static_cast<SHORT>(HIWORD(lParam));
    int len = static_cast<int>(e.text.size());
    // A negative end means the end of the text, so start 0 with end -1 selects everything.
    if (end < 0 || end > len) end = len;
    e.typing = false;
    if (start < 0) {
        e.anchor = e.caret;  // -1 removes the selection
    } else {
        e.anchor = ClampPos(e.text, start);
        e.caret = end;
    }
    if (!noScroll) EnsureCaretVisible(hwnd, e);
    Redraw(hwnd, e);
    return 1;
}

LRESULT OnSetText(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<LPCSTR>(lParam);
    e.text = s ? s : "";
    e.anchor = e.caret = e.scroll = 0;
    e.canUndo = false;
    DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    Redraw(hwnd, e);
    Changed(hwnd);
    return TRUE;
}

LRESULT OnGetDlgCode(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (e.inCombo) code |= SendMessage(GetParent(hwnd), WM_GETDLGCODE, wParam, lParam);
    return code;
}

LRESULT OnPaint(HWND hwnd, Edit& e) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, e, hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_edits.Fresh(hwnd);
    // Covers a window whose WM_NCCREATE did not reach this procedure; an existing state is kept.
    if (msg == WM_CREATE) g_edits.FindOrFresh(hwnd);
    Edit* e = g_edits.Find(hwnd);
    if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, *e, lParam);
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        // After this e points to freed memory, so the default handling runs first and its result
        // is kept in r.
        g_edits.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *e);
    // PaintInto fills the whole client area itself; erasing beforehand would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: return OnKeyDown(hwnd, *e, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SHIFT) e->shift = false;
        if (wParam == VK_CONTROL) e->ctrl = false;
        return 0;
    case WM_SYSCHAR:
        if (wParam != VK_BACK) return DefWindowProc(hwnd, msg, wParam, lParam);
        Undo(hwnd, *e);  // Alt+Backspace
        return 0;
    case WM_SYSKEYDOWN:
        if (e->inCombo && (wParam == VK_DOWN || wParam == VK_UP))
            return SendMessage(GetParent(hwnd), msg, wParam, lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, *e, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *e, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, *e, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *e, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *e);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *e);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, *e);
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd, *e, wParam, lParam);
    case WM_ENABLE: Redraw(hwnd, *e); return 0;
    case WM_SIZE:
        EnsureCaretVisible(hwnd, *e);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: return OnSetText(hwnd, *e, wParam, lParam);
    case WM_GETTEXT: return CopyOut(e->text, reinterpret_cast<LPSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    // A caret's height is fixed when it is created, so a focused field makes a new one for the new
    // font. It starts hidden and needs ShowCaret.
    case WM_SETFONT:
        e->font = static_cast<HFONT>(wParam);
        if (e->focus) {
            Measure m(hwnd, e->font);
            CreateCaret(hwnd, 0, 1, m.Height());
            ShowCaret(hwnd);
        }
        EnsureCaretVisible(hwnd, *e);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
        PlaceCaret(hwnd, *e);
        return 0;
    case WM_GETFONT: return e->font;
    case WM_CUT: Cut(hwnd, *e); return 0;
    case WM_COPY: CopySel(hwnd, *e); return 0;
    case WM_PASTE: Paste(hwnd, *e); return 0;
    case WM_CLEAR:
        if (e->anchor != e->caret && !ReadOnly(hwnd)) ReplaceSel(hwnd, *e, "");
        return 0;
    case EM_GETSEL: return MAKELONG(SelMin(*e), SelMax(*e));
    case EM_SETSEL: return OnSetSel(hwnd, *e, wParam, lParam);
    case EM_REPLACESEL: {
        auto* s = reinterpret_cast<LPCSTR>(lParam);
        ReplaceSel(hwnd, *e, s ? s : "");
        return 0;
    }
    // Zero stands for the largest 16-bit value, 65535 bytes. Text already longer than a new limit
    // is not cut.
    case EM_LIMITTEXT: e->limit = wParam ? static_cast<int>(wParam) : 0xFFFF; return 0;
    case EM_GETRECT: {
        auto* rc = reinterpret_cast<LPRECT>(lParam);
        if (rc) *rc = TextArea(hwnd);
        return 0;
    }
    case EM_SETREADONLY: {
        LONG style = StyleOf(hwnd);
        // The style bit is the only record of the read-only state; ReadOnly looks it up at each
        // use, so this takes effect at once.
        SetWindowLong(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        return TRUE;
    }
    case EM_CANUNDO: return e->canUndo;
    case EM_UNDO:
    case WM_UNDO: return Undo(hwnd, *e);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEdit() {
    WNDCLASS wc{};
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; without it a double click would be two
    // plain presses and select no word.
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    wc.lpszClassName = "edit";
    RegisterClass(&wc);
}

}  // namespace user::ctl
