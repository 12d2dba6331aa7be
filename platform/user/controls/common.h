// What every control class shares: per-window state, colour requests, notifications, text and frames.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "platform/gdi/rect.h"

namespace user::ctl {

using gdi::Rect;

// Each control keeps its state in a C++ object keyed by its window, made on creation and dropped
// on destruction. A handle value reused by a later window gets a fresh object at its WM_NCCREATE.
template <typename T>
class StateMap {
public:
    T* Find(HWND hwnd) {
        auto it = states_.find(hwnd);
        return it == states_.end() ? nullptr : it->second.get();
    }
    T* Fresh(HWND hwnd) {
        auto& slot = states_[hwnd];
        slot = std::make_unique<T>();
        return slot.get();
    }
    T* FindOrFresh(HWND hwnd) {
        T* s = Find(hwnd);
        return s ? s : Fresh(hwnd);
    }
    void Drop(HWND hwnd) { states_.erase(hwnd); }

private:
    std::map<HWND, std::unique_ptr<T>> states_;
};

// The window that gets a control's WM_COMMAND, WM_CTLCOLOR and WM_DRAWITEM: its parent, or for the
// combo box's drop-down list (a pop-up) the combo box that made it.
HWND NotifyTarget(HWND ctl);
void SetNotifyTarget(HWND ctl, HWND target);
void ForgetNotifyTarget(HWND ctl);

// Sends WM_COMMAND (id, MAKELPARAM(ctl, code)) to the control's notify target.
void Notify(HWND ctl, WORD code);

// Sets the default colours of the kind into hdc, asks the notify target with WM_CTLCOLOR and
// returns the brush to paint with. A result of 0 means the defaults: then the default colours are
// put back and the returned brush is one made here, which the caller releases with ReleaseBrush.
struct Colours {
    HBRUSH brush = 0;
    bool owned = false;
};
Colours AskColours(HWND ctl, HDC hdc, int kind);
void ReleaseColours(const Colours& c);
COLORREF DefaultTextColour(int kind);
COLORREF DefaultBackColour(int kind);

// Solid drawing helpers; the brush or pen is made and deleted within the call.
void FillSolid(HDC hdc, const RECT& rc, COLORREF c);
void FrameSolid(HDC hdc, const RECT& rc, COLORREF c);
void HLine(HDC hdc, int x0, int x1, int y, COLORREF c);
void VLine(HDC hdc, int x, int y0, int y1, COLORREF c);

// A raised bevel (white top-left, shadow bottom-right) of the given depth inside rc; sunken swaps.
void Bevel(HDC hdc, const RECT& rc, bool raised, int depth);
// A push-button face: black outline with cut corners, bevel, face colour. Returns the inner rect.
RECT PushFace(HDC hdc, const RECT& rc, bool pressed, bool isDefault);
// A small solid triangle pointing down (drop-down and scroll arrows) centred in rc; dir 0 up,
// 1 down, 2 left, 3 right.
void Arrow(HDC hdc, const RECT& rc, int dir, COLORREF c);

// Fonts: what WM_SETFONT gave, selected for painting; 0 keeps the DC's system font.
HFONT SelectFontOrSystem(HDC hdc, HFONT font);
int FontHeight(HWND hwnd, HFONT font);

std::string TextOf(HWND hwnd);
// Copies s into a caller's buffer of `size` bytes (WM_GETTEXT rules); returns the length copied.
int CopyOut(const std::string& s, LPSTR out, int size);

// Case-insensitive comparisons of list entries, byte-wise over ASCII letters.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& s, const char* prefix);

inline POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

// The index argument of list messages is a signed 16-bit value travelling in WPARAM.
inline int SignedIndex(WPARAM w) { return static_cast<int16_t>(w); }

// Key state that the controls track themselves as well as asking the system, so that keys sent
// straight to a control (without the queue updating the key state) still count.
bool ShiftDown(bool tracked);

// Private messages between a combo box and its drop-down list.
constexpr UINT kListTrackFromCombo = WM_USER + 0x200;  // list: track the mouse for a press begun in the combo
constexpr UINT kComboCloseUp = WM_USER + 0x201;        // combo: close the list; wParam TRUE takes its pick
constexpr const char* kComboListClass = "combolbox";

// The look and the mouse geometry of a scroll bar drawn in a rectangle.
struct ScrollBarState {
    bool vertical = true;
    int min = 0;
    int max = 0;
    int pos = 0;
    bool enabled = true;
};
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
// Arrows as button faces, the shaft filled with `shaft` (0: COLOR_SCROLLBAR), the thumb as a face.
void DrawScrollBar(HDC hdc, const RECT& rc, const ScrollBarState& sb, HBRUSH shaft);
// The thumb's rectangle; empty when the range is empty, the bar disabled or too short for one.
RECT ScrollThumbRect(const RECT& rc, const ScrollBarState& sb);
ScrollPart HitScrollBar(const RECT& rc, const ScrollBarState& sb, POINT pt);
// The position for a thumb dragged so that its leading edge lies `grab` pixels before pt.
int ScrollPosFromPoint(const RECT& rc, const ScrollBarState& sb, POINT pt, int grab);
// The WM_VSCROLL/WM_HSCROLL code for a press on part (SB_LINEUP ...); -1 for the thumb or nothing.
int ScrollCodeOf(ScrollPart part);

// Registration of each class, from its own file.
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterScrollBar();

// Window procedures, for classes that reuse another's (the combo box's list is a list box).
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace user::ctl
