/* USER: windows, messages, dialogs, controls, message boxes, menus, system metrics and colours. */
#ifndef WIN_USER_H
#define WIN_USER_H

#include "win/types.h"

/* Declares the window side of the layer: the constants, structures and C entry points with which a
   Windows 3.x style program registers classes, creates windows and dialogs, and exchanges messages
   with them. Input runs from the queue through GetMessage and TranslateMessage to DispatchMessage,
   which calls the window's WNDPROC; what that leaves unhandled goes to DefWindowProc. Controls are
   windows too, driven by messages numbered from WM_USER and reporting to their parent through
   WM_COMMAND. Handles and WPARAM are 16 bits while LPARAM can hold a pointer, and much of the
   packing below rests on that. */
WINAPI_BEGIN

/* ---- Window styles ---- */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define CW_USEDEFAULT ((int)0x8000)

/* ---- Class styles ---- */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    /* By Windows convention this may also be a COLOR_ index plus one instead of a brush. The added
       one keeps COLOR_SCROLLBAR, index 0, apart from "no brush": COLOR_WINDOW is passed as 6. */
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

/* ---- Messages ---- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
/* In Windows 3.x wParam is the HDC and lParam packs the control's handle in the low word and a
   CTLCOLOR_ value in the high word. The answer is the background brush, so the handler must keep
   that brush alive after it returns. */
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
/* In Windows 3.x wParam is the control or menu id, and lParam packs the control's handle in the
   low word and the notification code in the high word. EN_CHANGE from window 0x0012 arrives as
   0x03000012. This fits because HWND is 16 bits. */
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
/* Control messages start here and their numbers overlap between classes, so a message has meaning
   only together with the class of its target. CB_ADDSTRING is WM_USER + 3, which a list box takes
   as LB_DELETESTRING. */
#define WM_USER 0x0400

/* WM_SYSCOMMAND codes */
#define SC_SIZE 0xF000
/* The low four bits of these codes are zero because Windows uses them internally in wParam. Mask
   before comparing: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE. */
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

/* WM_ACTIVATE */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* Mouse key state in wParam */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

/* Hit-test codes */
#define HTERROR (-2)
/* A WM_NCHITTEST answer that passes the mouse on to the window underneath. It is negative, so the
   result has to be kept in a signed type. */
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
/* The eight sizing edges and corners run from 10 to 17 without a gap, so one range test covers
   them. Each bottom code is its top counterpart plus 3, as in 13 and 16 for the left corners. */
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

/* ---- Virtual keys ---- */
#define VK_LBUTTON 0x01
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
/* Function key n is VK_F1 + n - 1, here 0x70 + 9 = 0x79, which also gives the keys that have no
   name in this list. */
#define VK_F10 0x79
/* Reports the key as it stood when the last message was taken from the queue, which suits handling
   that message; GetAsyncKeyState asks about the present moment instead. */
WINAPI_EXPORT int GetKeyState(int vkey);
WINAPI_EXPORT int GetAsyncKeyState(int vkey);

/* ---- Message structure and the queue ---- */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    /* Milliseconds in 32 bits, so the value wraps after about 49.7 days. Subtract two times as
       DWORD rather than comparing them, and the difference stays right across the wrap. */
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* Returns FALSE when it takes WM_QUIT, which is what ends the usual message loop. A first and last
   of 0 mean no filter on the message number. */
WINAPI_EXPORT BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
/* Does not wait: the result tells whether a message was there. WM_QUIT counts as a message like
   the others, so a loop built on this call must look for it itself. */
WINAPI_EXPORT BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
/* Turns key-down messages into WM_CHAR messages placed in the queue and leaves msg unchanged. Call
   it before DispatchMessage, or edit controls receive keys but no characters. */
WINAPI_EXPORT BOOL TranslateMessage(const MSG FAR *msg);
WINAPI_EXPORT LRESULT DispatchMessage(const MSG FAR *msg);
/* Returns before the message is handled, so whatever lParam points to must outlive the caller's
   stack frame. SendMessage returns after the window procedure has run, so a local buffer will do
   there. */
WINAPI_EXPORT BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* The code comes back in the wParam of WM_QUIT, which is 16 bits here: -1 is read as 65535, and
   65536 as 0. */
WINAPI_EXPORT void PostQuitMessage(int code);
WINAPI_EXPORT BOOL InSendMessage(void);
WINAPI_EXPORT void WaitMessage(void);
/* Packs the screen position as x in the low word and y in the high word. LOWORD and HIWORD give
   unsigned values, so cast to short: an x of -5 is stored as 0xFFFB and would otherwise read as
   65531. */
WINAPI_EXPORT DWORD GetMessagePos(void);
WINAPI_EXPORT LONG GetMessageTime(void);

/* ---- Window classes and windows ---- */
WINAPI_EXPORT ATOM RegisterClass(const WNDCLASS FAR *wc);
WINAPI_EXPORT BOOL UnregisterClass(LPCSTR name, HINSTANCE inst);
WINAPI_EXPORT BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, LPWNDCLASS wc);
/* For a child window menuOrId is the control id, cut to 16 bits by HMENU, so -1 becomes 0xFFFF.
   Recognise CW_USEDEFAULT by comparing with the macro and not by its sign: in a 32-bit int it is
   32768. */
WINAPI_EXPORT HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w, int h,
                                HWND parent, HMENU menuOrId, HINSTANCE inst, void FAR *param);
WINAPI_EXPORT HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                                  int w, int h, HWND parent, HMENU menuOrId, HINSTANCE inst, void FAR *param);
/* Sends WM_DESTROY and then WM_NCDESTROY before it returns, and takes the child windows down as
   well. Data attached to a window is best released in WM_NCDESTROY, the last message it gets. */
WINAPI_EXPORT BOOL DestroyWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsWindow(HWND hwnd);
WINAPI_EXPORT LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Used in subclassing: the replacement procedure hands on what it does not handle to the procedure
   that SetWindowProc returned. */
WINAPI_EXPORT LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

typedef struct tagCREATESTRUCT {
    /* The param argument of CreateWindow, which is how a window procedure receives its own data in
       WM_CREATE. */
    void FAR *lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    /* Size and position stand in the reverse order of CreateWindow's arguments (cy, cx, y, x), so
       fill these fields by name and not by position. */
    int cy;
    int cx;
    int y;
    int x;
    /* Signed here although CreateWindow takes a DWORD: a WS_POPUP window shows a negative value.
       Test bits with & and do not compare magnitudes. */
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

/* WM_GETMINMAXINFO: lParam points at the limits; a window sized by its frame keeps within the track sizes. */
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, FAR *LPMINMAXINFO;

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* The result is whether the window was visible before the call, not whether the call succeeded. */
WINAPI_EXPORT BOOL ShowWindow(HWND hwnd, int cmd);
WINAPI_EXPORT BOOL IsWindowVisible(HWND hwnd);
WINAPI_EXPORT BOOL IsIconic(HWND hwnd);
/* Takes a width and height, whereas GetWindowRect yields edges: pass right - left and bottom -
   top. For a child window x and y are relative to the parent's client area, so screen coordinates
   need ScreenToClient first. */
WINAPI_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
/* The SWP_NO flags switch off parts of the request, and the matching arguments are then ignored.
   SWP_NOSIZE | SWP_NOZORDER, 0x0005, moves the window and leaves its size and stacking alone. */
WINAPI_EXPORT BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int w, int h, UINT flags);
WINAPI_EXPORT BOOL BringWindowToTop(HWND hwnd);
WINAPI_EXPORT void GetWindowRect(HWND hwnd, LPRECT rc);
/* Left and top come back as 0, so right and bottom are the width and height. GetWindowRect, by
   contrast, answers in screen coordinates and includes the frame. */
WINAPI_EXPORT void GetClientRect(HWND hwnd, LPRECT rc);
WINAPI_EXPORT void ClientToScreen(HWND hwnd, LPPOINT pt);
WINAPI_EXPORT void ScreenToClient(HWND hwnd, LPPOINT pt);
WINAPI_EXPORT HWND WindowFromPoint(POINT pt);
/* The point is in the parent's client coordinates, while WindowFromPoint takes screen coordinates.
   Where no child lies under a point inside the parent, the parent itself is returned. */
WINAPI_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT pt);
WINAPI_EXPORT HWND GetParent(HWND hwnd);
WINAPI_EXPORT HWND SetParent(HWND child, HWND parent);
WINAPI_EXPORT BOOL IsChild(HWND parent, HWND hwnd);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
/* To walk the children, start with GW_CHILD and follow GW_HWNDNEXT until 0. Fetch the next handle
   before destroying the current window, since a destroyed window has no next one. */
WINAPI_EXPORT HWND GetWindow(HWND hwnd, UINT cmd);
WINAPI_EXPORT HWND GetDesktopWindow(void);
WINAPI_EXPORT HWND FindWindow(LPCSTR className, LPCSTR title);

/* Negative indices name fields the system keeps for a window; indices from 0 up are offsets into
   the extra bytes that cbWndExtra reserves, or into a dialog's own DWL_ slots. */
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
/* A DLGPROC returns a BOOL that says whether it handled the message, so the message's actual
   result is stored here first and TRUE returned. A few messages, such as WM_CTLCOLOR and
   WM_INITDIALOG, use the return value directly. */
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
WINAPI_EXPORT LONG GetWindowLong(HWND hwnd, int index);
WINAPI_EXPORT LONG SetWindowLong(HWND hwnd, int index, LONG value);
/* Returns an unsigned 16-bit value: a control created with id -1 reads back through GWW_ID as
   65535. */
WINAPI_EXPORT WORD GetWindowWord(HWND hwnd, int index);
WINAPI_EXPORT WORD SetWindowWord(HWND hwnd, int index, WORD value);
/* Window procedures do not fit a LONG on this platform. */
WINAPI_EXPORT WNDPROC GetWindowProc(HWND hwnd);
/* Returns the previous procedure. Keep it, both to forward messages with CallWindowProc and to
   restore it later. */
WINAPI_EXPORT WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
/* Extra bytes of a window that carry a pointer (DWL_USER and the like). */
WINAPI_EXPORT LPARAM GetWindowPtr(HWND hwnd, int index);
/* Store pointers with this and not with SetWindowLong, whose LONG would drop the upper half of a
   64-bit address. Read them back with GetWindowPtr for the same reason. */
WINAPI_EXPORT LPARAM SetWindowPtr(HWND hwnd, int index, LPARAM value);

#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_STYLE (-26)
WINAPI_EXPORT WORD GetClassWord(HWND hwnd, int index);
/* Changes the class and not just this window, so other windows of the same class are affected too. */
WINAPI_EXPORT WORD SetClassWord(HWND hwnd, int index, WORD value);
WINAPI_EXPORT int GetClassName(HWND hwnd, LPSTR out, int size);

WINAPI_EXPORT void SetWindowText(HWND hwnd, LPCSTR text);
WINAPI_EXPORT int GetWindowText(HWND hwnd, LPSTR out, int size);
/* Does not count the terminator, whereas GetWindowText's size does: a text of length 5 needs a
   buffer and a size of 6. */
WINAPI_EXPORT int GetWindowTextLength(HWND hwnd);
WINAPI_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND hwnd);
WINAPI_EXPORT HWND SetFocus(HWND hwnd);
WINAPI_EXPORT HWND GetFocus(void);
WINAPI_EXPORT HWND SetActiveWindow(HWND hwnd);
WINAPI_EXPORT HWND GetActiveWindow(void);
WINAPI_EXPORT HWND SetCapture(HWND hwnd);
WINAPI_EXPORT void ReleaseCapture(void);
WINAPI_EXPORT HWND GetCapture(void);
WINAPI_EXPORT int GetDlgCtrlID(HWND hwnd);

/* ---- Rectangles ---- */
WINAPI_EXPORT void SetRect(LPRECT rc, int left, int top, int right, int bottom);
WINAPI_EXPORT void SetRectEmpty(LPRECT rc);
WINAPI_EXPORT void CopyRect(LPRECT dst, LPCRECT src);
/* Moves each edge outward, so the size changes by twice the amount: a width of 10 with dx 2
   becomes 14. Negative values shrink the rectangle. */
WINAPI_EXPORT void InflateRect(LPRECT rc, int dx, int dy);
WINAPI_EXPORT void OffsetRect(LPRECT rc, int dx, int dy);
WINAPI_EXPORT BOOL IsRectEmpty(LPCRECT rc);
/* Left and top belong to the rectangle, right and bottom do not. For (0, 0, 10, 10) the point (9,
   9) is inside and (10, 10) is outside, so adjoining rectangles never share a point. */
WINAPI_EXPORT BOOL PtInRect(LPCRECT rc, POINT pt);
WINAPI_EXPORT BOOL EqualRect(LPCRECT a, LPCRECT b);
/* Returns FALSE and sets dst to an empty rectangle when the two do not overlap. Rectangles that
   merely touch at an edge do not overlap. */
WINAPI_EXPORT BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
WINAPI_EXPORT BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);

/* ---- Painting ---- */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

WINAPI_EXPORT HDC GetDC(HWND hwnd);
WINAPI_EXPORT HDC GetWindowDC(HWND hwnd);
WINAPI_EXPORT int ReleaseDC(HWND hwnd, HDC hdc);
/* For use in WM_PAINT only, paired with EndPaint. It marks the update region as valid; a handler
   that does not do so is sent WM_PAINT again and again. */
WINAPI_EXPORT HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
WINAPI_EXPORT void EndPaint(HWND hwnd, const PAINTSTRUCT FAR *ps);
/* Adds to the update region and returns without painting; WM_PAINT follows once the queue has
   nothing else, or at once through UpdateWindow. A null rc means the whole client area. */
WINAPI_EXPORT void InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase);
WINAPI_EXPORT void ValidateRect(HWND hwnd, LPCRECT rc);
WINAPI_EXPORT void UpdateWindow(HWND hwnd);
WINAPI_EXPORT BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);

/* ---- Dialogs ---- */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
/* Marks a DM_GETDEFID answer as real: it stands in the high word with the id in the low word. For
   IDOK that is 0x534B0001, which a plain 0 from a dialog without a default button cannot be
   mistaken for. */
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* Runs its own message loop and returns the result given to EndDialog, or -1 if the dialog could
   not be created. Avoid -1 as a result of your own. */
WINAPI_EXPORT int DialogBox(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc);
WINAPI_EXPORT int DialogBoxParam(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc, LPARAM init);
/* Returns at once with a modeless dialog. The program's message loop must offer messages to
   IsDialogMessage for Tab and Enter to work, and the dialog is closed with DestroyWindow, not
   EndDialog. */
WINAPI_EXPORT HWND CreateDialog(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc);
WINAPI_EXPORT HWND CreateDialogParam(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc, LPARAM init);
WINAPI_EXPORT void EndDialog(HWND dlg, int result);
/* When this returns TRUE the message has been dealt with; translating or dispatching it as well
   would process it twice. */
WINAPI_EXPORT BOOL IsDialogMessage(HWND dlg, LPMSG msg);
WINAPI_EXPORT LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT HWND GetDlgItem(HWND dlg, int id);
WINAPI_EXPORT void SetDlgItemText(HWND dlg, int id, LPCSTR text);
WINAPI_EXPORT int GetDlgItemText(HWND dlg, int id, LPSTR out, int size);
WINAPI_EXPORT void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
/* A result of 0 may be a number or a failure, and *translated tells which. With isSigned the value
   still travels as UINT, so cast it to int to see a negative one. */
WINAPI_EXPORT UINT GetDlgItemInt(HWND dlg, int id, BOOL FAR *translated, BOOL isSigned);
WINAPI_EXPORT LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void CheckDlgButton(HWND dlg, int id, UINT check);
/* Clears the buttons with ids from first to last and checks one, so a radio group needs
   consecutive ids with no unrelated button among them. */
WINAPI_EXPORT void CheckRadioButton(HWND dlg, int first, int last, int check);
WINAPI_EXPORT UINT IsDlgButtonChecked(HWND dlg, int id);
WINAPI_EXPORT HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
WINAPI_EXPORT HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
/* Width in the low word, height in the high word, for the system font. A dialog unit is a quarter
   of the width and an eighth of the height: with 8 and 16, 40 by 14 units make 80 by 28 pixels.
   MapDialogRect uses the dialog's own font. */
WINAPI_EXPORT DWORD GetDialogBaseUnits(void);
WINAPI_EXPORT void MapDialogRect(HWND dlg, LPRECT rc);

/* ---- Controls: classes "button", "static", "edit", "listbox", "combobox", "scrollbar" ---- */
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
/* Button kinds are numbers in the low four bits, not flags. Compare (style & 0x0F) with a kind: a
   bare style & BS_CHECKBOX is also nonzero for BS_GROUPBOX, 0x07. BS_LEFTTEXT is a true flag
   outside that field. */
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L

#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_USERITEM 0x0AL
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L

#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_SETREADONLY (WM_USER + 31)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
/* Mixes list box bits with general window bits, which works because control styles use the low
   word and the WS_ values the high one: the sum is 0x00A00003. */
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
/* Later entries move up by one, so when deleting several, go from the highest index down. */
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
/* Carries no buffer size, so ask LB_GETTEXTLEN first and provide one byte more for the terminator. */
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_GETSELCOUNT (WM_USER + 17)
#define LB_GETSELITEMS (WM_USER + 18)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
/* A list box (and a combo box's list) holds at most 32767 entries and 65535 bytes of entry text,
   each entry's terminating zero counted; LB_ADDSTRING, LB_INSERTSTRING and their CB_ twins answer
   LB_ERRSPACE (CB_ERRSPACE) beyond that and notify LBN_ERRSPACE (CBN_ERRSPACE). */
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
/* Equals CBS_SIMPLE and CBS_DROPDOWN together, so find the kind by comparing style & 0x0003 and
   not by testing single bits. */
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L

#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDCONTROLRECT (WM_USER + 18)
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
/* Negative codes need a cast when taken from a message: HIWORD yields 0xFFFF, which is 65535 and
   not -1, so compare (short)HIWORD(lParam). The value also differs from LBN_ERRSPACE, which is -2. */
#define CBN_ERRSPACE (-1)
/* Combo and list box codes part ways after 2: 5 is CBN_EDITCHANGE here but LBN_KILLFOCUS for a
   list box. Check which control sent the code before reading it. */
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CB_GETDROPPEDSTATE (WM_USER + 23)

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
/* From here the SB_ names are scroll actions sent in the wParam of WM_HSCROLL and WM_VSCROLL,
   while the four before them choose a bar. The values overlap, so SB_VERT and SB_LINEDOWN are both
   1. */
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
/* What SetScrollPos/SetScrollRange with SB_CTL send to a scroll bar control. */
#define SBM_SETPOS (WM_USER + 0)   /* wParam pos, lParam redraw; returns the previous pos */
#define SBM_GETPOS (WM_USER + 1)
#define SBM_SETRANGE (WM_USER + 2) /* wParam redraw, lParam MAKELONG(min, max) */
#define SBM_GETRANGE (WM_USER + 3) /* returns MAKELONG(min, max) */
/* With SB_CTL hwnd is the scroll bar control itself, otherwise the window that owns the bar. Set
   the range before the position, because a position outside the current range is pulled back into
   it. */
WINAPI_EXPORT int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINAPI_EXPORT int GetScrollPos(HWND hwnd, int bar);
WINAPI_EXPORT void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
WINAPI_EXPORT void GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);
WINAPI_EXPORT void ShowScrollBar(HWND hwnd, int bar, BOOL show);

/* ---- Colour messages and owner drawing ---- */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    /* For an empty list box or combo box this is -1 held in a UINT, so that the focus can still be
       drawn. Check for (UINT)-1 before using it as an index. */
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    /* 32 bits wide, so it holds a number or an index but not a 64-bit pointer. */
    DWORD itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    /* Filled in by the owner in answer to WM_MEASUREITEM. For controls in a dialog that message
       can come before WM_INITDIALOG, so the answer must not depend on anything set up there. */
    UINT itemHeight;
    DWORD itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

/* ---- Message boxes ---- */
#define MB_OK 0x0000
/* The style is made of four-bit fields: buttons, icon, default button and modality. MB_YESNO |
   MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124. Compare under a mask, since MB_ICONEXCLAMATION, 0x30,
   contains the bits of both MB_ICONHAND and MB_ICONQUESTION. */
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
WINAPI_EXPORT int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style);

/* ---- Menus ---- */
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
/* Zero, like MF_BYCOMMAND, MF_UNCHECKED and MF_STRING, so it cannot be tested with &; an item is
   enabled when neither MF_GRAYED nor MF_DISABLED is set. */
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010
WINAPI_EXPORT HMENU GetSystemMenu(HWND hwnd, BOOL revert);
WINAPI_EXPORT BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
WINAPI_EXPORT BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
/* With MF_BYPOSITION the items behind the deleted one move up, so delete from the highest position
   down. Without that flag id is a command id. */
WINAPI_EXPORT BOOL DeleteMenu(HMENU menu, UINT id, UINT flags);
WINAPI_EXPORT int GetMenuItemCount(HMENU menu);

/* ---- System metrics, colours, cursor ---- */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
WINAPI_EXPORT int GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
/* The last index, not a count: indices 0 to 18 make 19 colours, so a loop needs <= and an array
   one element more than this value. */
#define COLOR_ENDCOLORS COLOR_BTNTEXT
/* Beyond the scheme the Control Panel edits: the caption text of inactive windows. */
#define COLOR_INACTIVECAPTIONTEXT 19
WINAPI_EXPORT COLORREF GetSysColor(int index);
/* The two arrays run in parallel, and each must hold count elements: colors[i] is the new colour
   for the index in indices[i]. */
WINAPI_EXPORT void SetSysColors(int count, const int FAR *indices, const COLORREF FAR *colors);

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
WINAPI_EXPORT HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
WINAPI_EXPORT HCURSOR SetCursor(HCURSOR cursor);
WINAPI_EXPORT void SetCursorPos(int x, int y);
WINAPI_EXPORT void GetCursorPos(LPPOINT pt);

/* ---- Caret ---- */
WINAPI_EXPORT void CreateCaret(HWND hwnd, HBITMAP bmp, int w, int h);
/* The caret is a shared resource, so create it in WM_SETFOCUS and destroy it in WM_KILLFOCUS.
   HideCaret calls add up, and each needs its own ShowCaret before the caret is seen again. */
WINAPI_EXPORT void DestroyCaret(void);
WINAPI_EXPORT void SetCaretPos(int x, int y);
WINAPI_EXPORT void ShowCaret(HWND hwnd);
WINAPI_EXPORT void HideCaret(HWND hwnd);

/* ---- Clipboard (text only) ---- */
#define CF_TEXT 1
WINAPI_EXPORT BOOL OpenClipboard(HWND hwnd);
WINAPI_EXPORT BOOL CloseClipboard(void);
WINAPI_EXPORT BOOL EmptyClipboard(void);
/* Call it between OpenClipboard and CloseClipboard, after EmptyClipboard. The clipboard then owns
   the handle, so the program must not free it. A handle from GetClipboardData likewise stays the
   clipboard's: copy the data before closing. */
WINAPI_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
WINAPI_EXPORT HANDLE GetClipboardData(UINT format);

/* ---- Timers ---- */
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
/* Without a proc the timer arrives as WM_TIMER with the id in wParam, so keep ids within 16 bits:
   0x10001 would look like 1. With a hwnd of 0 the system picks the id, and the return value is
   what KillTimer needs. */
WINAPI_EXPORT UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc);
WINAPI_EXPORT BOOL KillTimer(HWND hwnd, UINT id);

WINAPI_END

#endif
