/* FONTDLGPROC, ENUMFUNC, LOADFACES and LOADSIZES: the "Select Font" dialog over the printer's fonts. */
#include "ostrel/look/look.h"
#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

// Lets the user pick a printer font by face, height, style, quality and pitch. LOADFACES and
// LOADSIZES have GDI call ENUMFUNC, which appends to the tables in fontChoice; the list boxes are
// filled from these, and a list position serves directly as table index. A face pick reloads the
// heights, so the size table belongs to one face at a time. CONFIRMFONT writes the choice into
// fontChoice, where COMPUTELAYOUT reads it, while Cancel restores the copy taken on opening.
#define ENUM_FACES 0
#define ENUM_SIZES 1

/* What the dialog found, put back on Cancel. Its searches set bUseDefault, which left set would
   make the next pick open the default printer instead of the one picked; and its enumerations
   and face picks rewrite the record that the next page setup makes the printer font from, which
   would print in a face the user cancelled. */
static int16_t bUseDefaultAtOpen;
static FONTCHOICE fontAtOpen;

// Called by GDI once per font; a zero result stops the enumeration, which happens when the table
// is full. The style and quality fields are overwritten on each call, so after a run they hold
// those of the last font seen.
int ENUMFUNC(const LOGFONT *lpLogFont, const TEXTMETRIC *lpMetrics, int nFontType, LPARAM lData)
{
    (void)lpMetrics;
    (void)nFontType;
    FONTCHOICE *f = &fontChoice;
    f->bItalic = lpLogFont->lfItalic;
    f->bUnderline = lpLogFont->lfUnderline;
    f->bStrikeOut = lpLogFont->lfStrikeOut;
    f->bQuality = lpLogFont->lfQuality;

    if (LOWORD(lData) == ENUM_FACES) {
        if (f->lFaceCount >= MAX_FACES)
            return 0;
        int32_t i = f->lFaceCount;
        lstrcpyn(f->szFaces[i], lpLogFont->lfFaceName, sizeof f->szFaces[i]);
        f->bFaceCharSet[i] = lpLogFont->lfCharSet;
        f->bFacePitchFamily[i] = lpLogFont->lfPitchAndFamily;
        f->bFaceQuality[i] = lpLogFont->lfQuality;
        f->lFaceCount++;
        // The new count is returned because it is nonzero after an append, which keeps the
        // enumeration going.
        return LOWORD(f->lFaceCount);
    }
    if (f->lSizeCount >= MAX_SIZES)
        return 0;
    f->nSizeHeight[f->lSizeCount] = (int16_t)lpLogFont->lfHeight;
    f->nSizeWidth[f->lSizeCount] = (int16_t)lpLogFont->lfWidth;
    f->lSizeCount++;
    return LOWORD(f->lSizeCount);
}

// A null face makes EnumFonts report one font per face, a name makes it report the fonts of that
// face. The instance can be freed right afterwards because EnumFonts calls back only before it
// returns. If no instance can be made, the counts stay at the zero set by the caller.
static void ENUMERATE(LPCSTR lpFace, LPARAM lMode)
{
    FARPROC lpfnEnum = MakeProcInstance(TOFARPROC(ENUMFUNC), hInstMain);
    if (!lpfnEnum)
        return;
    EnumFonts(printerInfo.hdcPrinter, lpFace, FROMFARPROC(FONTENUMPROC, lpfnEnum), lMode);
    FreeProcInstance(lpfnEnum);
}

void LOADFACES(HWND hDlg)
{
    (void)hDlg;
    // ENUMFUNC appends, so both counts start again at zero; the sizes go too, as they belong to a
    // face of the old table.
    fontChoice.lFaceCount = 0;
    fontChoice.lSizeCount = 0;
    ENUMERATE(NULL, ENUM_FACES);
}

void LOADSIZES(HWND hDlg, LONG lIndex)
{
    (void)hDlg;
    fontChoice.lSizeCount = 0;
    // The low word is read as signed, so an index of -1 becomes 65535, then -1 again, and is
    // refused below.
    int16_t nFace = (int16_t)LOWORD(lIndex);
    /* Only a face the table holds is enumerated; anything else leaves no sizes. */
    if (nFace < 0 || nFace >= fontChoice.lFaceCount)
        return;
    ENUMERATE(fontChoice.szFaces[nFace], ENUM_SIZES);
}

static void CHECKQUALITY(HWND hDlg, BYTE bQuality)
{
    // Quality 2 checks proof, 1 draft and any other value the default button; the rest of the
    // group is cleared.
    CheckRadioButton(hDlg, IDC_PROOF, IDC_QUALITYDEFAULT,
                     bQuality == 2 ? IDC_PROOF : bQuality == 1 ? IDC_DRAFT : IDC_QUALITYDEFAULT);
}

static void CHECKPITCH(HWND hDlg, BYTE bPitch)
{
    CheckRadioButton(hDlg, IDC_VARIABLE, IDC_PITCHDEFAULT,
                     bPitch == 2 ? IDC_VARIABLE : bPitch == 1 ? IDC_FIXED : IDC_PITCHDEFAULT);
}

static void CHECKSTYLE(HWND hDlg)
{
    CheckDlgButton(hDlg, IDC_ITALIC, fontChoice.bItalic != 0);
    CheckDlgButton(hDlg, IDC_UNDERLINE, fontChoice.bUnderline != 0);
    CheckDlgButton(hDlg, IDC_STRIKEOUT, fontChoice.bStrikeOut != 0);
}

/* Fills the height list from the size table; bSelectFirst keeps its first entry selected. */
static void FILLHEIGHTS(HWND hDlg, BOOL bSelectFirst)
{
    // Eight bytes are enough for any 16-bit height: "-32768" takes seven with its NUL.
    char szHeight[8];
    for (int32_t i = 0; i < fontChoice.lSizeCount; i++) {
        wsprintf(szHeight, "%d", (int)fontChoice.nSizeHeight[i]);
        SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_ADDSTRING, 0, (LPARAM)(LPSTR)szHeight);
        if (bSelectFirst)
            SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_SETCURSEL, 0, 0);
    }
}

static void INITFONTDLG(HWND hDlg)
{
    FONTCHOICE *f = &fontChoice;
    bUseDefaultAtOpen = printerInfo.bUseDefault;
    // The copy must precede LOADFACES, which resets the counts and lets ENUMFUNC overwrite the
    // tables and styles.
    fontAtOpen = fontChoice;

    LOADFACES(hDlg);
    for (int32_t i = 0; i < f->lFaceCount; i++)
        SendDlgItemMessage(hDlg, IDC_FACES, LB_ADDSTRING, 0, (LPARAM)(LPSTR)f->szFaces[i]);

    // The -1 starts the search at the first entry. A negative result means no match and leaves the
    // list without a selection.
    LRESULT lFound = SendDlgItemMessage(hDlg, IDC_FACES, LB_FINDSTRING, (WPARAM)-1, (LPARAM)(LPSTR)f->szFace);
    if (lFound >= 0) {
        printerInfo.bUseDefault = 1;
        SendDlgItemMessage(hDlg, IDC_FACES, LB_SETCURSEL, (WPARAM)lFound, 0);
    }

    SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_RESETCONTENT, 0, 0);
    if (lFound >= 0)
        LOADSIZES(hDlg, (LONG)lFound);
    // Without a matching face the size count is still the zero from LOADFACES, so nothing is
    // added. No first entry is selected here, because the height of the current layout is looked
    // up next.
    FILLHEIGHTS(hDlg, FALSE);

    char szHeight[8];
    wsprintf(szHeight, "%d", (int)layout.nLineHeight);
    lFound = SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_FINDSTRING, (WPARAM)-1, (LPARAM)(LPSTR)szHeight);
    if (lFound >= 0) {
        printerInfo.bUseDefault = 1;
        SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_SETCURSEL, (WPARAM)lFound, 0);
    }

    CHECKSTYLE(hDlg);
    CHECKQUALITY(hDlg, f->bQuality);
    // Only the low nibble is pitch: with bPitch 0 and a bPitchFamily of 0x31 the result is 1,
    // which checks the fixed button.
    f->bPitch = (BYTE)((f->bPitch | f->bPitchFamily) & 15);
    CHECKPITCH(hDlg, f->bPitch);
    CENTERDIALOG(hDlg, 0);
}

// The height list is emptied before the table is reloaded, so that its rows keep matching the
// table. The first height is then selected, which lets a face be confirmed without a separate size
// pick.
static void FACECHANGE(HWND hDlg)
{
    FONTCHOICE *f = &fontChoice;
    LRESULT lSel = SendDlgItemMessage(hDlg, IDC_FACES, LB_GETCURSEL, 0, 0);
    if (lSel < 0 || lSel >= f->lFaceCount)
        return;
    f->lFace = (int32_t)lSel;
    SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_RESETCONTENT, 0, 0);
    LOADSIZES(hDlg, f->lFace);
    FILLHEIGHTS(hDlg, TRUE);
    CHECKQUALITY(hDlg, f->bFaceQuality[f->lFace]);
    // This has to follow LOADSIZES, whose enumeration rewrites the style fields shown here. The
    // quality above comes from the face table, which that enumeration leaves alone.
    CHECKSTYLE(hDlg);
    f->bPitch = (BYTE)((f->bPitch | f->bFacePitchFamily[f->lFace]) & 15);
    CHECKPITCH(hDlg, f->bPitch);
}

// A missing face or size gives a message and keeps the dialog open. The face index may already be
// stored by then; a later Cancel puts it back with the rest of the record.
static void CONFIRMFONT(HWND hDlg)
{
    FONTCHOICE *f = &fontChoice;
    LRESULT lFace = SendDlgItemMessage(hDlg, IDC_FACES, LB_GETCURSEL, 0, 0);
    if (lFace < 0) {
        MessageBox(hDlg, "No font selected", "Select Font", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    f->lFace = (int32_t)lFace;
    LRESULT lSize = SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_GETCURSEL, 0, 0);
    if (lSize < 0) {
        MessageBox(hDlg, "No size selected", "Select Font", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    f->lSize = (int32_t)lSize;

    f->bItalic = IsDlgButtonChecked(hDlg, IDC_ITALIC) ? 1 : 0;
    f->bUnderline = IsDlgButtonChecked(hDlg, IDC_UNDERLINE) ? 1 : 0;
    f->bStrikeOut = IsDlgButtonChecked(hDlg, IDC_STRIKEOUT) ? 1 : 0;
    f->bQuality = IsDlgButtonChecked(hDlg, IDC_PROOF) ? 2 : IsDlgButtonChecked(hDlg, IDC_DRAFT) ? 1 : 0;

    /* The pitch nibble is the user's; the family nibble stays that of the font in force. */
    if (IsDlgButtonChecked(hDlg, IDC_VARIABLE))
        f->bPitch = 2;
    else if (IsDlgButtonChecked(hDlg, IDC_FIXED))
        f->bPitch = 1;
    else
        f->bPitch = 0;
    // For example, 0x32 with the fixed button checked becomes 0x30 | 1 = 0x31.
    f->bPitchFamily = (BYTE)((f->bPitchFamily & 0xF0) | f->bPitch);
    EndDialog(hDlg, 1);
}

// The dialog ends with 1 after a confirmed choice and 0 after Cancel. In both lists a double click
// acts like OK.
BOOL FONTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        INITFONTDLG(hDlg);
        return TRUE;
    case WM_CTLCOLOR:
        return (BOOL)HOOKCTLCOLOR(hDlg, wParam, lParam);
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT FAR *)lParam)->CtlType == ODT_BUTTON)
            HOOKDRAWBMBUTTON((const DRAWITEMSTRUCT FAR *)lParam);
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_FACES:
            if (HIWORD(lParam) == LBN_SELCHANGE)
                FACECHANGE(hDlg);
            else if (HIWORD(lParam) == LBN_DBLCLK)
                CONFIRMFONT(hDlg);
            return FALSE;
        case IDC_HEIGHTS:
            if (HIWORD(lParam) == LBN_DBLCLK)
                CONFIRMFONT(hDlg);
            return FALSE;
        case IDOK:
            CONFIRMFONT(hDlg);
            return FALSE;
        case IDCANCEL:
            printerInfo.bUseDefault = bUseDefaultAtOpen;
            // The whole record goes back at once, since lFace and lSize are only meaningful with
            // the tables they index.
            fontChoice = fontAtOpen;
            EndDialog(hDlg, 0);
            return FALSE;
        case ID_CTLREPAINT:
            return HOOKCTLREPAINT(hDlg, wParam, lParam);
        }
        return FALSE;
    }
    return FALSE;
}
