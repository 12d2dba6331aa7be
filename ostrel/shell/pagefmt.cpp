/* PAGEFORMATDLGPROC and CHECKMARGINS: the "Print File Options" dialog that edits the page format. */
#include "ostrel/look/look.h"
#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"

/* A margin text holds only digits and the locale's separator; an empty one is a margin of 0. */
static BOOL ISMARGINTEXT(LPCSTR lpText, char cSep)
{
    for (LPCSTR p = lpText; *p; p++)
        if (!((*p >= '0' && *p <= '9') || (cSep && *p == cSep)))
            return FALSE;
    return TRUE;
}

// Returns 1 when the margins fit, 0 when an opposite pair leaves no room between them, or the
// negated control id of the first field at fault. The texts come in the order left, right, top,
// bottom, which the ids counted up from IDC_LEFTMARGIN must follow.
int16_t CHECKMARGINTEXTS(LPCSTR FAR *lplpText)
{
    char cSep = pageFormat.szDecimal[0];
    for (int k = 0; k < 4; k++)
        if (!ISMARGINTEXT(lplpText[k], cSep))
            return (int16_t)-(IDC_LEFTMARGIN + k);

    // Left and right are converted at the horizontal resolution, top and bottom at the vertical
    // one, since the two can differ.
    int16_t nLeft = INCHESTODEVICE(lplpText[0], layout.nLogPixelsX);
    int16_t nRight = INCHESTODEVICE(lplpText[1], layout.nLogPixelsX);
    int16_t nTop = INCHESTODEVICE(lplpText[2], layout.nLogPixelsY);
    int16_t nBottom = INCHESTODEVICE(lplpText[3], layout.nLogPixelsY);

    // Each margin is first held against the page alone, so that the one at fault can be named; one
    // as large as the page is refused too.
    if (nLeft >= layout.nHorzRes)
        return -IDC_LEFTMARGIN;
    if (nRight >= layout.nHorzRes)
        return -IDC_RIGHTMARGIN;
    if (nTop >= layout.nVertRes)
        return -IDC_TOPMARGIN;
    if (nBottom >= layout.nVertRes)
        return -IDC_BOTTOMMARGIN;
    /* Compared as 16-bit numbers, as the fields are. */
    if ((int16_t)(layout.nHorzRes - nRight) <= nLeft)
        return 0;
    // With 3000 rows, a bottom margin of 1000 and a top one of 2000 meet at row 2000 and are
    // refused, as no row is left to print on.
    if ((int16_t)(layout.nVertRes - nBottom) <= nTop)
        return 0;
    return 1;
}

int16_t CHECKMARGINS(HWND hDlg)
{
    char szText[4][150];
    LPCSTR lpText[4];
    for (int k = 0; k < 4; k++) {
        // Emptied first, so that a field that yields no text is checked as an empty string.
        szText[k][0] = '\0';
        GetDlgItemText(hDlg, IDC_LEFTMARGIN + k, szText[k], sizeof szText[k]);
        lpText[k] = szText[k];
    }
    return CHECKMARGINTEXTS(lpText);
}

static void INITPAGEFORMAT(HWND hDlg)
{
    for (int k = 0; k < 6; k++) {
        SendDlgItemMessage(hDlg, IDC_HEADERTEXT + k, EM_LIMITTEXT, 149, 0);
        SetDlgItemText(hDlg, IDC_HEADERTEXT + k, pageFormat.szText[k]);
    }
    SendDlgItemMessage(hDlg, IDC_HEADERTEXT, EM_SETSEL, 0, MAKELPARAM(0, 149));
    CheckDlgButton(hDlg, IDC_EXPANDTABS, pageFormat.bExpandTabs != 0);
    SetDlgItemInt(hDlg, IDC_TABSIZE, (UINT)(int)pageFormat.nTabSize, TRUE);
    // Shown from the computed layout; STOREPAGEFORMAT does not read this field back.
    SetDlgItemInt(hDlg, IDC_LINESPERPAGE, (UINT)(int)layout.nLinesPerPage, TRUE);
    CENTERDIALOG(hDlg, 0);
}

// The margins are checked before anything is stored, so a refusal leaves pageFormat untouched and
// the dialog open. A negative code gives the control that receives the focus; 0 blames a pair, and
// the focus is not set.
static void STOREPAGEFORMAT(HWND hDlg)
{
    int16_t nCode = CHECKMARGINS(hDlg);
    if (nCode <= 0) {
        MessageBox(hDlg, "Margin Error", "Print File", MB_ICONEXCLAMATION | MB_OK);
        if (nCode < 0)
            SetFocus(GetDlgItem(hDlg, -nCode));
        return;
    }
    for (int k = 0; k < 6; k++)
        GetDlgItemText(hDlg, IDC_HEADERTEXT + k, pageFormat.szText[k], sizeof pageFormat.szText[k]);
    pageFormat.bExpandTabs = IsDlgButtonChecked(hDlg, IDC_EXPANDTABS) ? 1 : 0;
    BOOL bNumber = FALSE;
    int nTab = (int)GetDlgItemInt(hDlg, IDC_TABSIZE, &bNumber, TRUE);
    // A field that does not hold a number stores a tab size of 0.
    pageFormat.nTabSize = bNumber ? (int16_t)nTab : 0;
    EndDialog(hDlg, 0);
}

BOOL PAGEFORMATDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        INITPAGEFORMAT(hDlg);
        return TRUE;
    case WM_CTLCOLOR:
        return (BOOL)HOOKCTLCOLOR(hDlg, wParam, lParam);
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT FAR *)lParam)->CtlType == ODT_BUTTON)
            HOOKDRAWBMBUTTON((const DRAWITEMSTRUCT FAR *)lParam);
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            STOREPAGEFORMAT(hDlg);
            return FALSE;
        case IDCANCEL:
            // Ends with the same result as OK; OPTIONSCOMMAND ignores it and recomputes the page
            // either way.
            EndDialog(hDlg, 0);
            return FALSE;
        case ID_CTLREPAINT:
            return HOOKCTLREPAINT(hDlg, wParam, lParam);
        }
        return FALSE;
    }
    return FALSE;
}
