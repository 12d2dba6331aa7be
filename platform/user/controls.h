// The system control classes ("button", "static", "edit", "listbox", "combobox", "scrollbar" and the
// combo box's drop-down list), registered by USER when a task starts.
#pragma once

#include <windows.h>

namespace user {

// Registers every system control class (global classes, CS_PARENTDC where Windows gives it).
void RegisterSystemClasses();

// The look and the mouse geometry of a scroll bar drawn in a rectangle: shared by the "scrollbar"
// control and by the scroll bars that USER draws for windows with WS_VSCROLL or WS_HSCROLL.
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

}  // namespace user
