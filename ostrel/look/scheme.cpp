/* The colour scheme: colours and brushes per WM_CTLCOLOR kind, and the pattern brush. */
#include "ostrel/look/look.h"
#include "ostrel/shell/shell.h"

LOOKSCHEME lookScheme;

/* System colour of each kind's background, text and (for the kinds with solid brushes) brush. */
static const int nBackIndex[7] = {COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE,
                                  COLOR_BTNFACE, COLOR_CAPTIONTEXT, COLOR_BTNFACE};
static const int nTextIndex[7] = {COLOR_BTNTEXT, COLOR_BTNTEXT, COLOR_BTNTEXT, COLOR_BTNTEXT,
                                  COLOR_BTNTEXT, COLOR_WINDOWFRAME, COLOR_BTNTEXT};

/* The kinds with a solid brush of their own, in the order they are deleted and made. */
static const int nSolidKinds[4] = {CTLCOLOR_EDIT, CTLCOLOR_LISTBOX, CTLCOLOR_MSGBOX, CTLCOLOR_SCROLLBAR};

static void DELETEHANDLE(HGDIOBJ FAR *lph)
{
    if (*lph) {
        DeleteObject(*lph);
        *lph = 0;
    }
}

void DELETESCHEME(void)
{
    int i;

    DELETEHANDLE(&lookScheme.hbmPattern);
    DELETEHANDLE(&lookScheme.hbrPattern);
    for (i = 0; i < 4; i++)
        DELETEHANDLE(&lookScheme.hbrSolid[nSolidKinds[i]]);
    for (i = 0; i < 7; i++)
        lookScheme.entry[i].hbrBack = 0;
}

void RESETCOLORS(void)
{
    COLORREF crSolid[7];
    int i;

    for (i = 0; i < 7; i++) {
        lookScheme.entry[i].crBack = GetSysColor(nBackIndex[i]);
        lookScheme.entry[i].crText = GetSysColor(nTextIndex[i]);
        crSolid[i] = GetSysColor(COLOR_BTNFACE);
    }
    /* The scroll bar's brush is neither its background nor its text colour. */
    crSolid[CTLCOLOR_SCROLLBAR] = GetSysColor(COLOR_SCROLLBAR);

    DELETESCHEME();

    lookScheme.hbmPattern = (hLibrary >= 32) ? LoadBitmap(hLibrary, "CHKBMP") : 0;
    lookScheme.hbrPattern = lookScheme.hbmPattern ? CreatePatternBrush(lookScheme.hbmPattern) : 0;
    for (i = 0; i < 4; i++)
        lookScheme.hbrSolid[nSolidKinds[i]] = CreateSolidBrush(crSolid[nSolidKinds[i]]);

    for (i = 0; i < 7; i++)
        lookScheme.entry[i].hbrBack = lookScheme.hbrSolid[i];
    lookScheme.entry[CTLCOLOR_BTN].hbrBack = lookScheme.hbrPattern;
    lookScheme.entry[CTLCOLOR_DLG].hbrBack = lookScheme.hbrPattern;
    lookScheme.entry[CTLCOLOR_STATIC].hbrBack = lookScheme.hbrPattern;
}
