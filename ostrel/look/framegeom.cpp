/* Frame geometry and the frame choice by control kind, class and style; no drawing here. */
#include "ostrel/look/framegeom.h"

static void ADDLINE(FRAME FAR *lpFrame, int nPen, int nPoints, int x0, int y0, int x1, int y1, int x2, int y2)
{
    FRAMELINE FAR *lpLine = &lpFrame->line[lpFrame->nLines++];
    lpLine->nPen = nPen;
    lpLine->nPoints = nPoints;
    lpLine->pt[0].x = x0;
    lpLine->pt[0].y = y0;
    lpLine->pt[1].x = x1;
    lpLine->pt[1].y = y1;
    lpLine->pt[2].x = x2;
    lpLine->pt[2].y = y2;
}

/* Two sunken rings, the inner one on the rectangle l, t, r, b. */
static void MAKETWORINGS(FRAME FAR *lpFrame, int l, int t, int r, int b)
{
    ADDLINE(lpFrame, FRAMEPEN_SHADOW, 3, l, b, l, t, r, t);
    ADDLINE(lpFrame, FRAMEPEN_SHADOW, 3, l - 1, b + 1, l - 1, t - 1, r + 1, t - 1);
    ADDLINE(lpFrame, FRAMEPEN_WHITE, 3, r, t, r, b, l, b);
    ADDLINE(lpFrame, FRAMEPEN_WHITE, 3, r + 1, t - 1, r + 1, b + 1, l - 1, b + 1);
}

/* One ring: top and left in one pen, right and bottom in the other. */
static void MAKEONERING(FRAME FAR *lpFrame, int nTopLeft, int nBottomRight, int l, int t, int r, int b)
{
    ADDLINE(lpFrame, nTopLeft, 3, l, b, l, t, r, t);
    ADDLINE(lpFrame, nBottomRight, 3, r, t, r, b, l, b);
}

static void MAKELISTBOX(FRAME FAR *lpFrame, int cw, int ch, int ww, int wh)
{
    int l = -1, t = -1, r = cw, b = ch;
    /* The two tests run in opposite senses on purpose: they fit the outer ring to list boxes
       with and without a vertical scroll bar. */
    int nOB = (wh - ch == 2) ? wh - 1 : wh - 2;
    int nOR = (ww - cw == 2) ? ww - 2 : ww - 1;

    ADDLINE(lpFrame, FRAMEPEN_BLACK, 2, r, t, r, b, 0, 0);
    ADDLINE(lpFrame, FRAMEPEN_SHADOW, 3, l, b, l, t, r, t);
    ADDLINE(lpFrame, FRAMEPEN_SHADOW, 3, -2, nOB, -2, -2, nOR + 1, -2);
    ADDLINE(lpFrame, FRAMEPEN_WHITE, 2, r, b, l, b, 0, 0);
    ADDLINE(lpFrame, FRAMEPEN_WHITE, 3, -1, nOB, nOR + 1, nOB, nOR + 1, -2);
    ADDLINE(lpFrame, FRAMEPEN_WHITE, 2, nOR, -1, nOR, nOB, 0, 0);
}

void MAKEFRAME(FRAME FAR *lpFrame, int nFrame, int cw, int ch, int ww, int wh)
{
    lpFrame->nLines = 0;
    switch (nFrame) {
    case FRAME_SUNKEN:
        MAKETWORINGS(lpFrame, 0, 0, cw - 1, ch - 1);
        break;
    case FRAME_OUTERSUNKEN:
        MAKETWORINGS(lpFrame, -1, -1, cw, ch);
        break;
    case FRAME_RAISEDEDGE:
        MAKEONERING(lpFrame, FRAMEPEN_WHITE, FRAMEPEN_SHADOW, 0, 0, cw - 1, ch - 1);
        break;
    case FRAME_SUNKENEDGE:
        MAKEONERING(lpFrame, FRAMEPEN_SHADOW, FRAMEPEN_WHITE, 0, 0, cw - 1, ch - 1);
        break;
    case FRAME_LISTBOX:
        MAKELISTBOX(lpFrame, cw, ch, ww, wh);
        break;
    }
}

int CHOOSEFRAME(int nKind, BOOL bListBoxClass, LONG lStyle, BOOL FAR *lpbDialog)
{
    int nType = (int)(lStyle & 0x0F);

    *lpbDialog = FALSE;
    switch (nKind) {
    case CTLCOLOR_MSGBOX:
    case CTLCOLOR_DLG:
        *lpbDialog = TRUE;
        return FRAME_RAISEDEDGE;
    case CTLCOLOR_EDIT:
        return FRAME_SUNKEN;
    case CTLCOLOR_LISTBOX:
        /* Anything else asking as a list box is a combo box; its style's low bits are its type. */
        if (bListBoxClass)
            return FRAME_LISTBOX;
        if (nType == 1) /* simple */
            return FRAME_NONE;
        if (nType == 2) /* drop-down */
            return FRAME_OUTERSUNKEN;
        return FRAME_RAISEDEDGE;
    case CTLCOLOR_STATIC:
        if (nType == 7) /* black frame: a raised panel */
            return FRAME_RAISEDEDGE;
        if (nType == 8) /* grey frame */
            return FRAME_SUNKENEDGE;
        return FRAME_NONE;
    default: /* buttons, scroll bars, unknown kinds */
        return FRAME_NONE;
    }
}

BOOL ISLISTBOXCLASS(LPCSTR lpszClass)
{
    char szClass[32];
    char szListBox[8];
    int i;

    for (i = 0; i < 32; i++)
        szClass[i] = 0;
    for (i = 0; i < 31 && lpszClass[i]; i++)
        szClass[i] = lpszClass[i];
    lstrcpy(szListBox, "listbox");
    AnsiLower(szClass);
    AnsiLower(szListBox);
    return lstrcmp(szClass, szListBox) == 0;
}
