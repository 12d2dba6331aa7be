// Shared services of the control classes: notify targets, colour requests, fonts and text.
#include "platform/user/controls/common.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace user::ctl {

namespace {
// Gives the control classes their common plumbing: where a control's messages go, which colours
// and font it draws with, and how its text is read, copied and compared. Notifications and colour
// requests both go through NotifyTarget, which prefers an entry in the map kept here and falls
// back to the parent window. A painting control calls AskColours, draws with the brush it gets and
// then hands the result to ReleaseColours.
std::map<HWND, HWND>& Targets() {
    static std::map<HWND, HWND> targets;
    return targets;
}
}  // namespace

HWND NotifyTarget(HWND ctl) {
    auto it = Targets().find(ctl);
    return it != Targets().end() ? it->second : GetParent(ctl);
}

void SetNotifyTarget(HWND ctl, HWND target) { Targets()[ctl] = target; }
// Window handles can be reused, so an entry left behind would send a later window's notifications
// to the old target.
void ForgetNotifyTarget(HWND ctl) { Targets().erase(ctl); }

void Notify(HWND ctl, WORD code) {
    HWND target = NotifyTarget(ctl);
    if (target) SendMessage(target, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(ctl)), MAKELPARAM(ctl, code));
}

COLORREF DefaultTextColour(int kind) { return GetSysColor(COLOR_WINDOWTEXT); }

COLORREF DefaultBackColour(int kind) { return GetSysColor(COLOR_WINDOW); }

Colours AskColours(HWND ctl, HDC hdc, int kind) {
    // The defaults go into the DC before the target is asked, so a target that sets one colour
    // still gets a sensible other one.
    SetTextColor(hdc, DefaultTextColour(kind));
    SetBkColor(hdc, DefaultBackColour(kind));
    SetBkMode(hdc, OPAQUE);
    Colours c;
    HWND target = NotifyTarget(ctl);
    if (target) {
        LRESULT r = SendMessage(target, WM_CTLCOLOR, static_cast<WPARAM>(hdc), MAKELPARAM(ctl, kind));
        c.brush = static_cast<HBRUSH>(LOWORD(r));
    }
    // With no brush in the reply, the target may still have changed the DC, so both colours are
    // set again. The brush made here is marked owned; one supplied by the target stays the
    // target's and is not deleted.
    if (!c.brush) {
        SetTextColor(hdc, DefaultTextColour(kind));
        SetBkColor(hdc, DefaultBackColour(kind));
        c.brush = CreateSolidBrush(kind == CTLCOLOR_SCROLLBAR ? GetSysColor(COLOR_SCROLLBAR) : DefaultBackColour(kind));
        c.owned = true;
    }
    return c;
}

void ReleaseColours(const Colours& c) {
    if (c.owned && c.brush) DeleteObject(c.brush);
}

// Returns the font that was selected before, for the caller to put back. A result of 0 means
// nothing needs restoring.
HFONT SelectFontOrSystem(HDC hdc, HFONT font) {
    return font ? static_cast<HFONT>(SelectObject(hdc, font)) : 0;
}

int FontHeight(HWND hwnd, HFONT font) {
    HDC hdc = GetDC(hwnd);
    if (!hdc) return 12;
    HFONT old = SelectFontOrSystem(hdc, font);
    TEXTMETRIC tm{};
    int h = GetTextMetrics(hdc, &tm) ? tm.tmHeight : 12;
    if (old) SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return h > 0 ? h : 12;
}

std::string TextOf(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    int got = GetWindowText(hwnd, buf.data(), n + 1);
    return std::string(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

int CopyOut(const std::string& s, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    int n = static_cast<int>(s.size());
    // One byte is kept for the terminator: with size 5, "button" is cut to "butt" and 4 is
    // returned.
    if (n > size - 1) n = size - 1;
    std::memcpy(out, s.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The cast matters: tolower is undefined for negative values, which characters above 127
        // have where char is signed.
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When the common part is equal, the shorter string sorts first, so "ab" comes before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (n > s.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool ShiftDown(bool tracked) { return tracked || (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace user::ctl
