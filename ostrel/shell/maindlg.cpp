/* MAINDLGPROC: the "Print File" dialog, hub of the queue, the printer, the layout and printing. */
#include "ostrel/look/look.h"
#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

/* All key names of [devices], each terminated, ended by an empty name. */
static char szDevicesList[4096];

static void SELECTCURRENTDEVICE(HWND hDlg)
{
    LRESULT lFound = SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_FINDSTRING, (WPARAM)-1,
                                        (LPARAM)(LPSTR)printerInfo.szDevice);
    /* Without a current printer the empty name would begin every entry: nothing is highlighted. */
    if (!printerInfo.szDevice[0])
        lFound = LB_ERR;
    SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_SETCURSEL, (WPARAM)lFound, 0);
}

/* Fills the Installed list with the key names of [devices]. */
static void FILLINSTALLED(HWND hDlg)
{
    char szValue[2];
    SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_RESETCONTENT, 0, 0);
    memset(szDevicesList, 0, sizeof szDevicesList);
    int nRead = GetProfileString("devices", NULL, "", szDevicesList, sizeof szDevicesList);
    LPSTR lpLast = NULL;
    for (LPSTR p = szDevicesList; *p && p < szDevicesList + sizeof szDevicesList; p += lstrlen(p) + 1)
        lpLast = p;
    /* A list that did not fit ends in a cut name, which names no printer and is left out. A
       whole name that happens to end there still is a key of [devices] with a value. */
    if (lpLast && nRead == (int)sizeof szDevicesList - 2 &&
        GetProfileString("devices", lpLast, "", szValue, sizeof szValue) <= 0)
        *lpLast = '\0';
    for (LPSTR p = szDevicesList; *p && p < szDevicesList + sizeof szDevicesList; p += lstrlen(p) + 1)
        SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_ADDSTRING, 0, (LPARAM)p);
}

static void POSTPRINTERCHANGE(HWND hDlg)
{
    PostMessage(hDlg, WM_COMMAND, IDC_INSTALLED,
                MAKELPARAM(GetDlgItem(hDlg, IDC_INSTALLED), LBN_SELCHANGE));
}

static void SHOWFACE(HWND hDlg)
{
    if (printerInfo.hdcPrinter &&
        GetTextFace(printerInfo.hdcPrinter, sizeof fontChoice.szFace, fontChoice.szFace) > 0)
        SetDlgItemText(hDlg, IDC_FACE, fontChoice.szFace);
}

static void INITMAIN(HWND hDlg)
{
    memset(printerInfo.szChosen, 0, sizeof printerInfo.szChosen);
    printerInfo.bUseDefault = 1;
    SendMessage(hDlg, WM_SETREDRAW, FALSE, 0);

    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    printerInfo.bUseDefault = 1;

    if (szFileName[0])
        SendDlgItemMessage(hDlg, IDC_QUEUE, CB_ADDSTRING, 0, (LPARAM)(LPSTR)szFileName);
    UPDATEQUEUE(hDlg);

    for (int k = 0; k < 6; k++)
        LoadString(hInstMain, IDS_HEADER + k, pageFormat.szText[k], 20);
    READINTL();

    SetClassWord(hDlg, GCW_HICON, LoadIcon(hInstMain, "Icon"));

    HMENU hMenu = GetSystemMenu(hDlg, FALSE);
    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
    AppendMenu(hMenu, MF_STRING, IDM_ABOUT, "A&bout ...");

    FILLINSTALLED(hDlg);
    SELECTCURRENTDEVICE(hDlg);

    EnableWindow(GetDlgItem(hDlg, IDC_SETUP), printerInfo.nLevel >= 2);

    printerInfo.bUseDefault = 1;
    SETUPPAGE(printerInfo.hdcPrinter);

    printerInfo.bUseDefault = 1;
    POSTPRINTERCHANGE(hDlg);

    SHOWFACE(hDlg);

    printerInfo.bUseDefault = 1;
    SetWindowText(hDlg, "Print File");

    HOOKRESETCOLORS();
    CENTERDIALOG(hDlg, 0);
}

static void PRINTCOMMAND(HWND hDlg, int16_t bAll)
{
    HGDIOBJ hOldFont = 0;
    if (printerInfo.hdcPrinter && layout.hPrinterFont)
        hOldFont = SelectObject(printerInfo.hdcPrinter, layout.hPrinterFont);

    GetDlgItemText(hDlg, IDC_QUEUE, szFileName, MAX_FILENAME + 1);
    if (!szFileName[0])
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NOFILE, (LPSTR)szFileName);
    else if (GetWindowTextLength(GetDlgItem(hDlg, IDC_QUEUE)) > MAX_FILENAME)
        /* A typed name that does not fit is refused, never cut into the name of another file. */
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NAMETOOLONG);
    else if (!SETPRFILE(hDlg, hInstMain, szFileName, bAll))
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_CANTPRINT, (LPSTR)szFileName);

    if (hOldFont)
        SelectObject(printerInfo.hdcPrinter, hOldFont);
}

static void IGNORECOMMAND(HWND hDlg)
{
    lQueueCurrent = (int32_t)SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETCURSEL, 0, 0);
    if (lQueueCurrent >= 0)
        SendDlgItemMessage(hDlg, IDC_QUEUE, CB_DELETESTRING, (WPARAM)lQueueCurrent, 0);
    UPDATEQUEUE(hDlg);
}

static void HANDOFFCOMMAND(HWND hDlg, LPARAM lParam)
{
    LPCSTR lpText = lParam ? (LPCSTR)lParam : "";
    if (lstrlen(lpText) > MAX_FILENAME) {
        /* Said after the sender has been let go, so that it does not wait on the box. */
        PostMessage(hDlg, WM_COMMAND, ID_NAMETOOLONG, 0);
    } else {
        SendDlgItemMessage(hDlg, IDC_QUEUE, CB_ADDSTRING, 0, (LPARAM)lpText);
    }
    UPDATEQUEUE(hDlg);
}

static BOOL PRINTERCHANGE(HWND hDlg)
{
    char szPicked[151];
    LRESULT lSel = SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_GETCURSEL, 0, 0);
    if (lSel < 0) {
        /* Nothing picked: the next pick must open the printer picked, not the default. */
        printerInfo.bUseDefault = 0;
        return FALSE;
    }
    if (SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_GETTEXTLEN, (WPARAM)lSel, 0) > 150)
        return FALSE;
    memset(szPicked, 0, sizeof szPicked);
    SendDlgItemMessage(hDlg, IDC_INSTALLED, LB_GETTEXT, (WPARAM)lSel, (LPARAM)(LPSTR)szPicked);
    lstrcpy(printerInfo.szChosen, szPicked);

    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    SHOWFACE(hDlg);
    EnableWindow(GetDlgItem(hDlg, IDC_SETUP), printerInfo.nLevel >= 2);
    SetDlgItemText(hDlg, IDC_DEVICE, printerInfo.szDevice);

    printerInfo.bUseDefault = 1;
    SETUPPAGE(printerInfo.hdcPrinter);
    printerInfo.bUseDefault = 0;
    return FALSE;
}

static void DEFAULTCOMMAND(HWND hDlg)
{
    printerInfo.bUseDefault = 1;
    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    SELECTCURRENTDEVICE(hDlg);
    printerInfo.bUseDefault = 1;
    POSTPRINTERCHANGE(hDlg);
}

static void SETUPCOMMAND(HWND hDlg)
{
    /* What the user confirms is used from the next print on: the printer's device context and the
       layout are made again at once, not only at the next pick or Default. */
    if (!GETPRINTERINITDATA(hDlg))
        return;
    HDC hdcOld = printerInfo.hdcPrinter;
    if (REOPENPRINTERDC() == hdcOld)
        return;
    /* The chosen font's sizes are in the device units they were listed in: at another resolution
       they no longer mean that size, and the font follows the printer's own until the user
       chooses again. */
    if (GetDeviceCaps(printerInfo.hdcPrinter, LOGPIXELSX) != layout.nLogPixelsX ||
        GetDeviceCaps(printerInfo.hdcPrinter, LOGPIXELSY) != layout.nLogPixelsY)
        fontChoice.bNoFontChosen = 1;
    BOOL bDeviceFont = printerInfo.bUseDefault || fontChoice.bNoFontChosen;
    if (bDeviceFont)
        SHOWFACE(hDlg);
    SETUPPAGE(printerInfo.hdcPrinter);
    if (!bDeviceFont)
        SetDlgItemText(hDlg, IDC_FACE, fontChoice.szFace);
}

static void ABOUTCOMMAND(HWND hDlg, LPCSTR lpTemplate)
{
    FARPROC lpfnAbout = MakeProcInstance(TOFARPROC(ABOUTDLGPROC), hInstMain);
    if (!lpfnAbout)
        return;
    DialogBox(hInstMain, lpTemplate, hDlg, FROMFARPROC(DLGPROC, lpfnAbout));
    FreeProcInstance(lpfnAbout);
}

static void FONTSCOMMAND(HWND hDlg)
{
    FARPROC lpfnFont = MakeProcInstance(TOFARPROC(FONTDLGPROC), hInstMain);
    if (!lpfnFont)
        return;
    if (DialogBox(hInstMain, "SelectFont", hDlg, FROMFARPROC(DLGPROC, lpfnFont))) {
        printerInfo.bUseDefault = 0;
        fontChoice.bNoFontChosen = 0;
        SETUPPAGE(printerInfo.hdcPrinter);
        SetDlgItemText(hDlg, IDC_FACE, fontChoice.szFace);
    }
    FreeProcInstance(lpfnFont);
}

static void OPTIONSCOMMAND(HWND hDlg)
{
    FARPROC lpfnPageFormat = MakeProcInstance(TOFARPROC(PAGEFORMATDLGPROC), hInstMain);
    if (lpfnPageFormat) {
        DialogBox(hInstMain, "PageFormatBox", hDlg, FROMFARPROC(DLGPROC, lpfnPageFormat));
        FreeProcInstance(lpfnPageFormat);
    }
    /* Recomputed whether or not the dialog stored anything. */
    SETUPPAGE(printerInfo.hdcPrinter);
}

static BOOL MAINCOMMAND(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case IDOK:
        PRINTCOMMAND(hDlg, 0);
        return TRUE;
    case ID_ALL:
        PRINTCOMMAND(hDlg, 1);
        return TRUE;
    case ID_IGNORE:
        IGNORECOMMAND(hDlg);
        return TRUE;
    case IDCANCEL:
    case ID_CLOSE:
        EndDialog(hDlg, 1);
        return TRUE;
    case ID_HANDOFF:
        HANDOFFCOMMAND(hDlg, lParam);
        return TRUE;
    case ID_NAMETOOLONG:
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NAMETOOLONG);
        return TRUE;
    case IDC_QUEUE:
        if (HIWORD(lParam) == CBN_SELCHANGE) {
            UPDATEQUEUE(hDlg);
            return TRUE;
        }
        return FALSE;
    case IDC_INSTALLED:
        if (HIWORD(lParam) == LBN_SELCHANGE)
            PRINTERCHANGE(hDlg);
        return FALSE;
    case IDC_DEFAULT:
        DEFAULTCOMMAND(hDlg);
        return FALSE;
    case IDC_SETUP:
        SETUPCOMMAND(hDlg);
        return FALSE;
    case IDC_FONTS:
        FONTSCOMMAND(hDlg);
        return FALSE;
    case IDC_OPTIONS:
        OPTIONSCOMMAND(hDlg);
        return FALSE;
    case IDC_ABOUT:
        ABOUTCOMMAND(hDlg, "ABOUTBOX");
        return TRUE;
    case IDC_CONTROLPANEL:
        WinExec("control.exe", SW_SHOWNORMAL);
        return FALSE;
    case ID_CTLREPAINT:
        HOOKCTLREPAINT(hDlg, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL MAINDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        INITMAIN(hDlg);
        return FALSE;
    case WM_CTLCOLOR:
        return (BOOL)HOOKCTLCOLOR(hDlg, wParam, lParam);
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT FAR *)lParam)->CtlType == ODT_BUTTON)
            HOOKDRAWBMBUTTON((const DRAWITEMSTRUCT FAR *)lParam);
        return TRUE;
    case WM_SYSCOLORCHANGE:
        HOOKRESETCOLORS();
        return FALSE;
    case WM_SYSCOMMAND:
        if (wParam == IDM_ABOUT)
            ABOUTCOMMAND(hDlg, "AboutBox");
        else if ((wParam & 0xFFF0) == SC_CLOSE)
            PostMessage(hDlg, WM_COMMAND, ID_CLOSE, 0);
        return FALSE;
    case WM_COMMAND:
        return MAINCOMMAND(hDlg, wParam, lParam);
    }
    return FALSE;
}
