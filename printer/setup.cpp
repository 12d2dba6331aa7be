/* GETPRINTERINITDATA: runs the current driver's own setup dialog and keeps what the user confirms. */
#include "printer/printer.h"

/* 27 characters of driver name, ".drv" and the terminator. */
#define MAX_DRIVERNAME 27

static BOOL DRIVERFILENAME(LPSTR lpOut, LPCSTR lpDriver)
{
    if (lstrlen(lpDriver) > MAX_DRIVERNAME)
        return FALSE;
    /* A driver is a file of the system's driver folder, never one named by a path. */
    for (LPCSTR p = lpDriver; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            return FALSE;
    wsprintf(lpOut, "%s.drv", lpDriver);
    return TRUE;
}

static void EXTENDEDSETUP(HWND hDlg, HINSTANCE hDriver, LPFNDEVMODE lpfnExtDeviceMode)
{
    WORD wMode = DM_COPY | DM_PROMPT;
    LPDEVMODE lpIn = NULL;

    int nSize = lpfnExtDeviceMode(hDlg, hDriver, NULL, printerInfo.szDevice, printerInfo.pszPort, NULL, NULL, 0);
    /* Without room for the result the driver must not be asked to fill one. */
    if (nSize <= 0)
        return;
    HLOCAL hNew = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)nSize);
    if (!hNew)
        return;
    LPDEVMODE lpOut = (LPDEVMODE)LocalLock(hNew);
    if (!lpOut) {
        LocalFree(hNew);
        return;
    }
    if (printerInfo.hDevMode) {
        lpIn = (LPDEVMODE)LocalLock(printerInfo.hDevMode);
        if (lpIn)
            wMode |= DM_MODIFY;
    }

    int nResult = lpfnExtDeviceMode(hDlg, hDriver, lpOut, printerInfo.szDevice, printerInfo.pszPort, lpIn, NULL,
                                    wMode);
    LocalUnlock(hNew);
    if (lpIn)
        LocalUnlock(printerInfo.hDevMode);
    if (nResult != IDOK) {
        LocalFree(hNew);
        return;
    }
    if (printerInfo.hDevMode)
        LocalFree(printerInfo.hDevMode);
    printerInfo.hDevMode = hNew;
}

void GETPRINTERINITDATA(HWND hDlg)
{
    char szFile[32];
    if (!printerInfo.pszDriver || !printerInfo.pszPort || !DRIVERFILENAME(szFile, printerInfo.pszDriver))
        return;
    HINSTANCE hDriver = LoadLibrary(szFile);
    if ((UINT)hDriver < 32)
        return;

    FARPROC lpfnExt = GetProcAddress(hDriver, "ExtDeviceMode");
    if (lpfnExt) {
        EXTENDEDSETUP(hDlg, hDriver, (LPFNDEVMODE)(void (*)(void))lpfnExt);
    } else {
        FARPROC lpfnOld = GetProcAddress(hDriver, "DEVICEMODE");
        if (lpfnOld)
            ((LPFNDEVICEMODE)(void (*)(void))lpfnOld)(hDlg, hDriver, printerInfo.szDevice, printerInfo.pszPort);
    }
    FreeLibrary(hDriver);
}
