/* SETPRFILE, CREATEABORTDB, ABORTPROC and ABORTDLGPROC: a print job and its progress dialog. */
#include "ostrel/look/look.h"
#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

// Prints one file or a whole queue while a modeless dialog offers to cancel. SETPRFILE first asks
// CANPRINT, then lets CREATEABORTDB install the abort procedure, the line buffer and the dialog,
// and hands each started document to PRINTDISKFILE. While GDI prints, PRINTABORTPROC pumps
// messages, which lets ABORTDLGPROC set printJob.bAbort; the page and queue loops test that flag.
// Once the dialog is up, every way out of SETPRFILE goes through ENDJOB, which releases what
// printJob holds.
PRINTJOB printJob;

#define IDC_PRINTFILE 2000
#define IDC_PRINTDEVICE 8047
#define IDC_PRINTPORT 8048

// Cleared pointers make a second call harmless, so CREATEABORTDB may use this after only one of
// the two instances was made.
static void FREEINSTANCES(void)
{
    if (printJob.lpfnAbortDlg)
        FreeProcInstance(printJob.lpfnAbortDlg);
    if (printJob.lpfnAbortProc)
        FreeProcInstance(printJob.lpfnAbortProc);
    printJob.lpfnAbortDlg = NULL;
    printJob.lpfnAbortProc = NULL;
}

static void FREELINEBUF(void)
{
    if (printJob.hLineBuf) {
        GlobalFree(printJob.hLineBuf);
        printJob.hLineBuf = 0;
    }
}

static void ENDJOB(HWND hDlg)
{
    // The owner is enabled before the dialog goes: destroying the active window while its owner is
    // disabled would let Windows activate some other application.
    EnableWindow(hDlg, TRUE);
    if (printJob.hwndAbort)
        DestroyWindow(printJob.hwndAbort);
    printJob.hwndAbort = 0;
    FREEINSTANCES();
    FREELINEBUF();
}

HWND CREATEABORTDB(HWND hDlg, HDC hdc)
{
    printJob.hwndAbort = 0;
    printJob.lpfnAbortDlg = MakeProcInstance(TOFARPROC(ABORTDLGPROC), hInstMain);
    if (!printJob.lpfnAbortDlg)
        return 0;
    printJob.lpfnAbortProc = MakeProcInstance(TOFARPROC(PRINTABORTPROC), hInstMain);
    if (!printJob.lpfnAbortProc) {
        FREEINSTANCES();
        return 0;
    }

    // A buffer left in printJob is released first, or its handle would be lost. With 80 characters
    // per line the new one has 82 bytes; a negative count is taken as 0 and gives 2.
    FREELINEBUF();
    /* A line of no characters still gets its two zero bytes. */
    int32_t lBytes = (int32_t)(layout.nCharsPerLine > 0 ? layout.nCharsPerLine : 0) + 2;
    printJob.hLineBuf = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)lBytes);
    if (!printJob.hLineBuf) {
        FREEINSTANCES();
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NOMEMORY, (LPSTR)szFileName);
        return 0;
    }

    printCalls.lpfnEscape(hdc, SETABORTPROC, 0, (LPCSTR)(void *)printJob.lpfnAbortProc, NULL);
    // Cleared before the dialog exists, because from then on a command to it may set the flag, and
    // a flag left from the last job would stop this one at once.
    printJob.bAbort = 0;

    printJob.hwndAbort = CreateDialog(hInstMain, "Print", hDlg, FROMFARPROC(DLGPROC, printJob.lpfnAbortDlg));
    if (!printJob.hwndAbort) {
        FREEINSTANCES();
        FREELINEBUF();
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_CANTPRINT, (LPSTR)szFileName);
        return 0;
    }
    ShowWindow(printJob.hwndAbort, SW_SHOWNORMAL);
    // Disabled only after the last failure exit, since those exits return without enabling the
    // owner again.
    EnableWindow(hDlg, FALSE);
    return printJob.hwndAbort;
}

static int16_t STARTDOCUMENT(HDC hdc, LPCSTR lpName)
{
    return (int16_t)printCalls.lpfnEscape(hdc, STARTDOC, lstrlen(lpName), lpName, NULL);
}

static int16_t FAILEDSTART(HWND hDlg)
{
    ENDJOB(hDlg);
    SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_CANTPRINT, (LPSTR)szFileName);
    return 0;
}

// With bAll zero only lpFile is printed; otherwise szFileName comes first and the queue supplies
// the following names. Returns 0 if printing could not start or a file failed, and 1 at the end of
// the queue or after a cancel between files.
int16_t SETPRFILE(HWND hDlg, HINSTANCE hInst, LPSTR lpFile, int16_t bAll)
{
    HDC hdc = printerInfo.hdcPrinter;

    /* A layout that cannot place a line would print nothing or never end a page. The layout is
       that of the printer now current, whatever the margins were checked against. */
    if (!CANPRINT()) {
        if (hdc && layout.nLineHeight > 0)
            SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NOROOM, (LPSTR)szFileName);
        return 0;
    }

    printJob.hwndAbort = CREATEABORTDB(hDlg, hdc);
    if (!printJob.hwndAbort)
        return 0;

    if (!bAll) {
        printJob.nStatus = STARTDOCUMENT(hdc, lpFile);
        if (printJob.nStatus <= 0)
            return FAILEDSTART(hDlg);
        // The positive start result is dropped so that nStatus can report page ends: a file of one
        // page never sets it, and PRINTDISKFILE tests it for a negative value.
        printJob.nStatus = 0;
        int16_t nResult = PRINTDISKFILE(hdc, lpFile);
        ENDJOB(hDlg);
        return nResult;
    }

    /* The queue is counted afresh before every file: hand-offs may add to it while printing. */
    while (lQueueCount >= 1) {
        printJob.nStatus = STARTDOCUMENT(hdc, szFileName);
        if (printJob.nStatus <= 0)
            return FAILEDSTART(hDlg);
        printJob.nStatus = 0;
        if (!PRINTDISKFILE(hdc, szFileName)) {
            ENDJOB(hDlg);
            return 0;
        }
        // PRINTDISKFILE also returns 1 when cancelled between pages, so only the flag tells a
        // cancel from a finished file.
        if (printJob.bAbort) {
            ENDJOB(hDlg);
            return 1;
        }
        // SendMessage returns after hDlg has handled the command, so the queue field is read
        // afterwards.
        SendMessage(hDlg, WM_COMMAND, ID_IGNORE, 0);
        GetDlgItemText(hDlg, IDC_QUEUE, szFileName, MAX_FILENAME + 1);
        // An empty name ends the job with 1. If the count is still nonzero a message reports the
        // absent file; at zero a beep marks the normal end.
        if (!szFileName[0]) {
            if (lQueueCount != 0)
                SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NOFILE, (LPSTR)szFileName);
            else
                MessageBeep(0);
            ENDJOB(hDlg);
            return 1;
        }
        SetDlgItemText(printJob.hwndAbort, IDC_PRINTFILE, szFileName);
        // PRINTDISKFILE selects the font after each page break but not before its first page, so
        // the next document needs it selected here.
        printCalls.lpfnSelectObject(hdc, layout.hPrinterFont);
    }
    ENDJOB(hDlg);
    return 1;
}

// GDI calls this during printing; a zero result cancels the job. Messages stay in the queue once
// bAbort is set, and those meant for the dialog go through IsDialogMessage so that its keyboard
// handling works.
BOOL PRINTABORTPROC(HDC hdc, int nCode)
{
    MSG msg;
    while (!printJob.bAbort && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (!printJob.hwndAbort || !IsDialogMessage(printJob.hwndAbort, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return !printJob.bAbort;
}

BOOL ABORTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetDlgItemText(hDlg, IDC_PRINTDEVICE, printerInfo.szDevice);
        SetDlgItemText(hDlg, IDC_PRINTPORT, printerInfo.pszPort ? printerInfo.pszPort : "");
        SetDlgItemText(hDlg, IDC_PRINTFILE, szFileName);
        SetFocus(hDlg);
        HWND hOwner = GetWindow(hDlg, GW_OWNER);
        CENTERDIALOG(hDlg, hOwner ? hOwner : GetParent(hDlg));
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == ID_CTLREPAINT)
            return HOOKCTLREPAINT(hDlg, wParam, lParam);
        // Apart from the repaint command, any command counts as cancel, whatever its id. The
        // dialog stays up until ENDJOB destroys it.
        printJob.bAbort = 1;
        return TRUE;
    case WM_CTLCOLOR:
        return (BOOL)HOOKCTLCOLOR(hDlg, wParam, lParam);
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT FAR *)lParam)->CtlType == ODT_BUTTON)
            HOOKDRAWBMBUTTON((const DRAWITEMSTRUCT FAR *)lParam);
        return TRUE;
    }
    return FALSE;
}
