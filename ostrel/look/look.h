/* The dialog look: colour scheme, control colouring, three-dimensional frames, bitmap buttons. */
#ifndef OSTREL_LOOK_LOOK_H
#define OSTREL_LOOK_LOOK_H

#include <windows.h>

#define ID_CTLREPAINT 4090

typedef struct tagLOOKENTRY {
    COLORREF crBack;
    COLORREF crText;
    HBRUSH hbrBack;
} LOOKENTRY;

typedef struct tagLOOKSCHEME {
    LOOKENTRY entry[7]; /* by WM_CTLCOLOR kind 0..6 */
    HBITMAP hbmPattern;
    HBRUSH hbrPattern;
    HBRUSH hbrSolid[7]; /* the scheme's own solid brushes (kinds 0, 1, 2, 5); others 0 */
} LOOKSCHEME;

extern LOOKSCHEME lookScheme;

void RESETCOLORS(void);
/* Deletes every object of the scheme that exists and clears its handles (for the end of the run). */
void DELETESCHEME(void);
DWORD CTLCOLOR(HWND hDlg, WPARAM wParam, LPARAM lParam); /* brush in the low word */
BOOL CTLREPAINT(HWND hDlg, WPARAM wParam, LPARAM lParam);
int DRAWBMBUTTON(const DRAWITEMSTRUCT FAR *lpdis);
void DRAWBITMAP(HWND hwnd, HDC hdc, LPCSTR bitmap);

void SUNKENFRAME(HWND hDlg, int id);
void OUTERSUNKENFRAME(HWND hDlg, int id);
void RAISEDEDGE(HWND hDlg, int id);
void SUNKENEDGE(HWND hDlg, int id);
void LISTBOXFRAME(HWND hDlg, int id);

/* The hooks' calling types, for calls through the entry points of shell.h. */
typedef DWORD (*CTLCOLORPROC)(HWND, WPARAM, LPARAM);
typedef BOOL (*CTLREPAINTPROC)(HWND, WPARAM, LPARAM);
typedef void (*RESETCOLORSPROC)(void);
typedef int (*DRAWBMBUTTONPROC)(const DRAWITEMSTRUCT FAR *);

#endif
