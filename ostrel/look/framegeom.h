/* Frame geometry: the polylines of each three-dimensional frame, and which frame a control gets. */
#ifndef OSTREL_LOOK_FRAMEGEOM_H
#define OSTREL_LOOK_FRAMEGEOM_H

#include <windows.h>

/* Pens a frame line is drawn with. */
#define FRAMEPEN_WHITE 0
#define FRAMEPEN_SHADOW 1
#define FRAMEPEN_BLACK 2 /* the pen a fresh display context has */

#define FRAME_MAXLINES 6
#define FRAME_MAXPOINTS 3

typedef struct tagFRAMELINE {
    int nPen;
    int nPoints;
    POINT pt[FRAME_MAXPOINTS];
} FRAMELINE;

typedef struct tagFRAME {
    int nLines;
    FRAMELINE line[FRAME_MAXLINES];
} FRAME;

/* The painters, by number. */
#define FRAME_NONE 0
#define FRAME_SUNKEN 1      /* SUNKENFRAME */
#define FRAME_OUTERSUNKEN 2 /* OUTERSUNKENFRAME */
#define FRAME_RAISEDEDGE 3  /* RAISEDEDGE */
#define FRAME_SUNKENEDGE 4  /* SUNKENEDGE */
#define FRAME_LISTBOX 5     /* LISTBOXFRAME */

/* Fills lpFrame with the polylines of painter nFrame for a client area of cw by ch pixels and a
   window of ww by wh pixels (the window size matters to the list box frame only). */
void MAKEFRAME(FRAME FAR *lpFrame, int nFrame, int cw, int ch, int ww, int wh);

/* The choice of CTLREPAINT: which painter the window that asked for colours of kind nKind gets,
   given whether its class is the list box class and its style. *lpbDialog is set when the frame
   goes on the dialog's own client area rather than on the control. */
int CHOOSEFRAME(int nKind, BOOL bListBoxClass, LONG lStyle, BOOL FAR *lpbDialog);

/* Draws the frame's polylines into hdc, the shadow lines in crShadow; the context keeps its pen. */
void DRAWFRAMELINES(HDC hdc, const FRAME FAR *lpFrame, COLORREF crShadow);

/* Whether a class name names the list box class, letter case ignored. */
BOOL ISLISTBOXCLASS(LPCSTR lpszClass);

#endif
