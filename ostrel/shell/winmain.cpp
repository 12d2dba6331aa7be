/* WinMain: the hand-off to a running copy, or the first copy's main dialog and shutdown. */
#include "ostrel/look/look.h"
#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

HINSTANCE hInstMain;
HINSTANCE hLibrary;
char szFileName[151];

#define HANDOFF_BYTES 300

/* The name as the running copy must see it: copies of the program do not share a current
   directory here, so a relative name is made absolute against this copy's. NAME_OK with the name
   in lpOut (an empty text stays empty), NAME_TOOLONG when it is longer than the queue takes,
   NAME_UNKNOWN when this copy's directory cannot be told. */
#define NAME_UNKNOWN 0
#define NAME_OK 1
#define NAME_TOOLONG 2

static int16_t ABSOLUTENAME(LPCSTR lpName, LPSTR lpOut, int nSize)
{
    lpOut[0] = '\0';
    if (!lpName || !lpName[0])
        return NAME_OK;
    DWORD dwLength = GetFullPathName(lpName, (DWORD)nSize, lpOut, NULL);
    if (dwLength == 0)
        return NAME_UNKNOWN;
    if (dwLength >= (DWORD)nSize || lstrlen(lpOut) > MAX_FILENAME)
        return NAME_TOOLONG;
    return NAME_OK;
}

/* Gives the command line to the copy that is already running, and brings it to the front.
   FALSE when that copy shows no main dialog (not yet, or it does not answer): the text would be
   lost, so this copy then runs as a first copy itself. */
static BOOL HANDOFF(LPSTR lpCmdLine)
{
    char szName[HANDOFF_BYTES];
    HWND hwnd = FindWindow(NULL, "Print File");
    if (!hwnd)
        return FALSE;
    ShowWindow(hwnd, SW_SHOWNORMAL);

    switch (ABSOLUTENAME(lpCmdLine, szName, sizeof szName)) {
    case NAME_UNKNOWN:
        /* Sent as it is, the name could open another file of the same name there. */
        MessageBeep(0);
        SetActiveWindow(hwnd);
        return TRUE;
    case NAME_TOOLONG:
        /* Refused by the running copy in its own box, as a long name is; never cut into the name
           of some other file. Posted, so that this copy does not wait on the box. */
        PostMessage(hwnd, WM_COMMAND, ID_NAMETOOLONG, 0);
        SetActiveWindow(hwnd);
        return TRUE;
    }

    HGLOBAL hBlock = GlobalAlloc(GMEM_NOT_BANKED | GMEM_ZEROINIT, HANDOFF_BYTES);
    if (!hBlock) {
        MessageBeep(0);
        return TRUE;
    }
    LPSTR lpBlock = (LPSTR)GlobalLock(hBlock);
    if (!lpBlock) {
        MessageBeep(0);
        GlobalUnlock(hBlock);
        GlobalFree(hBlock);
        return TRUE;
    }
    lstrcpy(lpBlock, szName);
    SendMessage(hwnd, WM_COMMAND, ID_HANDOFF, (LPARAM)lpBlock);
    GlobalUnlock(hBlock);
    GlobalFree(hBlock);
    SetActiveWindow(hwnd);
    return TRUE;
}

static void MAKEHOOKS(void)
{
    lpfnCtlColor = MakeProcInstance(TOFARPROC(CTLCOLOR), hInstMain);
    lpfnCtlRepaint = MakeProcInstance(TOFARPROC(CTLREPAINT), hInstMain);
    lpfnResetColors = MakeProcInstance(TOFARPROC(RESETCOLORS), hInstMain);
    lpfnDrawBmButton = MakeProcInstance(TOFARPROC(DRAWBMBUTTON), hInstMain);
}

static void DELETEOBJ(HGDIOBJ FAR *lph)
{
    if (*lph) {
        DeleteObject(*lph);
        *lph = 0;
    }
}

static void FREEHOOK(FARPROC FAR *lplpfn)
{
    if (*lplpfn) {
        FreeProcInstance(*lplpfn);
        *lplpfn = NULL;
    }
}

static void SHUTDOWN(void)
{
    if (printerInfo.hdcPrinter) {
        DeleteDC(printerInfo.hdcPrinter);
        printerInfo.hdcPrinter = 0;
    }
    DELETEOBJ(&layout.hPrinterFont);
    if (printJob.hLineBuf) {
        GlobalFree(printJob.hLineBuf);
        printJob.hLineBuf = 0;
    }
    /* The scheme owns its bitmap, pattern brush and solid brushes; the entries only lend them. */
    DELETEOBJ(&lookScheme.hbmPattern);
    DELETEOBJ(&lookScheme.hbrPattern);
    for (int k = 0; k < 7; k++)
        DELETEOBJ(&lookScheme.hbrSolid[k]);
    FREEHOOK(&lpfnCtlColor);
    FREEHOOK(&lpfnCtlRepaint);
    FREEHOOK(&lpfnResetColors);
    FREEHOOK(&lpfnDrawBmButton);
    if (hLibrary >= 32)
        FreeLibrary(hLibrary);
    hLibrary = 0;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    BOOL bTooLong = FALSE;

    hInstMain = hInstance;
    memset(szFileName, 0, sizeof szFileName);
    if (lpCmdLine) {
        /* A longer name is refused rather than cut into the name of some other file. */
        if (lstrlen(lpCmdLine) <= MAX_FILENAME)
            lstrcpy(szFileName, lpCmdLine);
        else
            bTooLong = TRUE;
    }

    if (hPrevInstance && HANDOFF(lpCmdLine))
        return 0;

    hLibrary = LoadLibrary("PELLUM.DLL");
    if (hLibrary < 32)
        MessageBeep(0);

    MAKEHOOKS();

    if (bTooLong)
        SHOWMESSAGE(0, MB_ICONEXCLAMATION, IDS_NAMETOOLONG);

    FARPROC lpfnMain = MakeProcInstance(TOFARPROC(MAINDLGPROC), hInstMain);
    if (lpfnMain) {
        DialogBox(hInstMain, "PrintFile", 0, FROMFARPROC(DLGPROC, lpfnMain));
        FreeProcInstance(lpfnMain);
    }

    SHUTDOWN();
    return 0;
}
