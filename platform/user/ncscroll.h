// Scroll bars of WS_VSCROLL / WS_HSCROLL windows, drawn and tracked in the non-client area.
#pragma once

#include "platform/user/wnd.h"

namespace user {

void DrawScrollBars(Wnd* w);
int ScrollHitTest(Wnd* w, POINT windowPoint);  // HTVSCROLL, HTHSCROLL or 0
void ScrollMouseDown(Wnd* w, int hit, POINT screen);
bool ScrollTracking();
void ScrollMouseMove(POINT screen);
void ScrollMouseUp();
void ScrollWindowGone(HWND hwnd);

}  // namespace user
