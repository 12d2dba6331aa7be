// Bevels, frames, push-button faces and arrows drawn by every control class.
#include "platform/user/controls/common.h"

namespace user::ctl {

void FillSolid(HDC hdc, const RECT& rc, COLORREF c) {
    // An empty or reversed rectangle draws nothing, so HLine and VLine accept ranges that have
    // shrunk to nothing.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &rc, b);
    DeleteObject(b);
}

void FrameSolid(HDC hdc, const RECT& rc, COLORREF c) {
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(hdc, &rc, b);
    // The brush was passed to FrameRect directly and not selected into hdc, so it can be deleted
    // at once.
    DeleteObject(b);
}

void HLine(HDC hdc, int x0, int x1, int y, COLORREF c) {
    RECT rc{x0, y, x1, y + 1};
    FillSolid(hdc, rc, c);
}

void VLine(HDC hdc, int x, int y0, int y1, COLORREF c) {
    RECT rc{x, y0, x + 1, y1};
    FillSolid(hdc, rc, c);
}

// Bottom and right are drawn last and own the shared corners. In a 10 by 10 rectangle at 0, the
// top line covers columns 0 to 8, while the right line covers column 9 over all rows.
void Bevel(HDC hdc, const RECT& rc, bool raised, int depth) {
    COLORREF light = RGB(255, 255, 255);
    COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    COLORREF tl = raised ? light : dark;
    COLORREF br = raised ? dark : light;
    for (int i = 0; i < depth; ++i) {
        int l = rc.left + i, t = rc.top + i, r = rc.right - 1 - i, b = rc.bottom - 1 - i;
        // Stops when the rings meet, so a depth too large for the rectangle is harmless.
        if (r < l || b < t) break;
        HLine(hdc, l, r, t, tl);          // top, up to the last column
        VLine(hdc, l, t, b, tl);          // left, up to the last row
        HLine(hdc, l, r + 1, b, br);      // bottom, whole row
        VLine(hdc, r, t, b + 1, br);      // right, whole column
    }
}

RECT PushFace(HDC hdc, const RECT& rc, bool pressed, bool isDefault) {
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    RECT in = rc;
    if (w < 3 || h < 3) {
        FillSolid(hdc, rc, GetSysColor(COLOR_BTNFACE));
        return rc;
    }
    // The outline leaves the four corner pixels to the background, as rounded buttons did.
    int thick = isDefault ? 2 : 1;
    // Ring i needs 2 * i + 3 pixels each way: 3 for the first, 5 for the second, so at least one
    // face pixel remains. The check above ensures that the first ring is drawn.
    for (int i = 0; i < thick && 2 * i + 3 <= w && 2 * i + 3 <= h; ++i) {
        // Only the outermost ring leaves out its corners; the second ring is complete.
        int cut = i == 0 ? 1 : 0;
        HLine(hdc, rc.left + i + cut, rc.right - i - cut, rc.top + i, black);
        HLine(hdc, rc.left + i + cut, rc.right - i - cut, rc.bottom - 1 - i, black);
        VLine(hdc, rc.left + i, rc.top + i + cut, rc.bottom - i - cut, black);
        VLine(hdc, rc.right - 1 - i, rc.top + i + cut, rc.bottom - i - cut, black);
        in.left = rc.left + i + 1;
        in.top = rc.top + i + 1;
        in.right = rc.right - i - 1;
        in.bottom = rc.bottom - i - 1;
    }
    FillSolid(hdc, in, GetSysColor(COLOR_BTNFACE));
    if (pressed) {
        COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
        HLine(hdc, in.left, in.right, in.top, dark);
        VLine(hdc, in.left, in.top, in.bottom, dark);
    } else {
        Bevel(hdc, in, true, 2);
    }
    // Inside the outline but including the bevel: a 20 by 10 default button returns 16 by 6.
    return in;
}

void Arrow(HDC hdc, const RECT& rc, int dir, COLORREF c) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Up and down arrows are sized by the width, left and right ones by the height. A width of 17
    // gives size 8 and 4 rows, 1, 3, 5 and 7 pixels wide.
    int size = (dir < 2 ? w : h) / 2;
    if (size > 8) size = 8;
    if (size < 2) size = 2;
    int rows = (size + 1) / 2;  // a triangle of `rows` lines, the widest `size` pixels
    int cx = rc.left + w / 2, cy = rc.top + h / 2;
    for (int i = 0; i < rows; ++i) {
        int half = i;  // line i is 2*i+1 pixels wide
        switch (dir) {
        case 0: HLine(hdc, cx - half, cx + half + 1, cy - rows / 2 + i, c); break;
        // The same lines as for 0 in reverse order, so the widest comes first and the tip last.
        case 1: HLine(hdc, cx - (rows - 1 - i), cx + (rows - 1 - i) + 1, cy - rows / 2 + i, c); break;
        case 2: VLine(hdc, cx - rows / 2 + i, cy - half, cy + half + 1, c); break;
        default: VLine(hdc, cx - rows / 2 + i, cy - (rows - 1 - i), cy + (rows - 1 - i) + 1, c); break;
        }
    }
}

}  // namespace user::ctl
