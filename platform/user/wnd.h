// USER's internal model: window classes, windows, the task's queue state, shared helpers.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/driver.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/handles.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace user {

using gdi::Rect;

struct WndClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0, cbWndExtra = 0;
    HINSTANCE inst = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::vector<uint8_t> extra;
    ATOM atom = 0;
};

struct DlgInfo {
    DLGPROC proc = nullptr;
    int result = 0;
    bool ended = false;
    bool modal = false;
    HWND owner = 0;
    HWND focusSave = 0;
    int defId = 0;
    HWND shownDefault = 0;  // the push button drawn as the default one now
    HFONT font = 0;
    bool ownFont = false;
    HFONT owned = 0;  // the font the dialog manager made for it, deleted with it
    int baseX = 8, baseY = 16;  // dialog base units of the dialog's font
};
struct Menu;

struct Wnd {
    HWND hwnd = 0;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exstyle = 0;
    HWND parent = 0;  // children only
    HWND owner = 0;   // top-level windows only
    int id = 0;
    HINSTANCE inst = 0;
    std::string text;
    Rect rect;    // children: in the parent's client coordinates; top-level: screen
    Rect client;  // client area in window coordinates (0,0 = the window rect's top-left)
    std::vector<HWND> children;  // z order, first = top (creation order)
    std::vector<uint8_t> extra;
    std::map<int, LPARAM> ptrs;

    // Top-level windows: their framebuffer and native window.
    gdi::Surface* surface = nullptr;
    uint32_t native = 0;
    bool mapPending = false;  // shown, but the desktop gets it only once it is painted

    // Painting: the update area in client coordinates.
    Rect update;
    bool erase = false;
    bool ncDirty = false;
    bool frameActive = false;  // caption and frame in the active colours, as WM_NCACTIVATE last said
    bool paintQueued = false;  // a WM_PAINT is owed; taking it from the queue settles the debt

    bool destroyed = false;
    bool created = false;
    HMENU sysmenu = 0;
    HFONT font = 0;
    Rect normalRect;  // the rectangle before minimising
    std::unique_ptr<DlgInfo> dlg;
};

// Lookups (null/0 for handles that are not live local windows).
Wnd* W(HWND hwnd);
Wnd* TopLevelOf(Wnd* w);
HWND TopLevelOf(HWND hwnd);
bool IsVisibleChain(Wnd* w);   // visible together with every ancestor
std::vector<HWND>& TopLevels();  // z order, first = top
WndClass* FindClass(const char* name, HINSTANCE inst);
void EnsureInit();

// Geometry helpers.
POINT WindowOriginOnSurface(Wnd* w);  // window rect's top-left in its top-level's surface
POINT ClientOriginOnScreen(Wnd* w);
Rect WindowRectOnScreen(Wnd* w);
Rect VisibleClipOnSurface(Wnd* w, bool client);  // clipped by every ancestor's client area
Rect NcInsets(DWORD style, bool topLevel, const std::string& cls);
int FrameWidthOf(Wnd* w);  // the width of the window's frame (border, dialog or sizing frame)
void RecalcClient(Wnd* w);

// Queue and input (queue.cpp, input.cpp).
bool HasPendingWork();  // posted messages, input, or paints
void QueueInput(const display::InputEvent& e);
bool TakeInputMessage(MSG* msg, bool remove);
void InputWindowGone(HWND hwnd);
void TrackPointer(int x, int y);
POINT PointerPos();
int SendDepth();

// Painting (paint.cpp).
void InvalidateTree(Wnd* w, const RECT* rcClient, bool erase);
void InvalidateParentArea(Wnd* w);
bool FindPaintWindow(HWND filter, HWND* out);
bool AnyPaintPending();
void PresentAll();
// PresentAll when the last one was a few tens of milliseconds ago: for loops that never block.
void PresentIfDue();
HBRUSH BrushFromClassValue(HBRUSH b);

// Non-client (nonclient.cpp).
void DrawNonClient(Wnd* w);
LRESULT NcHitTest(Wnd* w, POINT screen);
void NcMouseDown(Wnd* w, int hit, POINT screen, bool dbl);
bool NcDragging();
void NcDragMove(POINT screen);
void NcDragEnd();

// Focus and activation (focus.cpp).
void WindowDestroyedFocus(Wnd* w);
// takeDesktop false: activation handed on when the active window goes, which does not take the
// desktop's focus back from another program.
HWND ActivateTopLevel(HWND hwnd, int how, bool takeDesktop = true);
HWND EnabledPopupOf(HWND owner);  // a visible, enabled window it owns (its modal dialog), or 0
// The desktop's keyboard focus and the program: it left all of the program's windows, or came to
// `top` (0: a window of the program that is not a top-level one, an icon) from elsewhere.
bool HasDesktopFocus();
void DesktopFocusLost();
void DesktopFocusGained(HWND top);

// Dialogs (dialog.cpp).
bool IsDialog(Wnd* w);
void DialogFocusChanged(HWND oldFocus, HWND newFocus);
WNDPROC DialogClassProc();
HFONT DialogFont(HWND dlg);
void RegisterDialogClass();

// System menu (sysmenu.cpp).
void TrackSystemMenu(HWND hwnd, POINT at);
void RegisterMenuClass();
void FreeWindowMenu(Wnd* w);

// Minimised windows (minimize.cpp).
void ShowIconic(Wnd* w, bool on);
void PushDesktopIcon(Wnd* w);  // the class icon as the desktop's picture of the window

// Caret (caret.cpp).
void CaretWindowGone(HWND hwnd);
void TouchCaret();  // its place is presented again (it shows or goes with the desktop's focus)
void DrawCaretOverlay(Wnd* top, bool on);

// Timers (queue.cpp): a window's timers end with it, before its handle can be given again.
void TimersWindowGone(HWND hwnd);

// System colours (syscolors.cpp).
void LoadColorsFromProfile();
HBRUSH SysColorBrush(int index);

// Remote windows (remote.cpp).
class RemoteWindows;
RemoteWindows* Remote();

// Automation (automation.cpp).
void StartAutomation(const char* path);
void AutomationIdle();

// Class name of a window, lower case.
std::string ClassNameOf(Wnd* w);

}  // namespace user
