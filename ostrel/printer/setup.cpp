/* GETPRINTERINITDATA: runs the current driver's own setup dialog and keeps what the user confirms. */
#include "ostrel/printer/printer.h"

/* 27 characters of driver name, ".drv" and the terminator. */
#define MAX_DRIVERNAME 27

BOOL DRIVERFILENAME(LPSTR lpOut, LPCSTR lpDriver)
{
    if (!lpDriver || lstrlen(lpDriver) > MAX_DRIVERNAME)
        return FALSE;
    /* A driver is a file of the system's driver folder, never one named by a path. */
    for (LPCSTR p = lpDriver; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            return FALSE;
    wsprintf(lpOut, "%s.drv", lpDriver);
    return TRUE;
}

/* TRUE when the user confirmed new settings, which are then the kept block. */
static BOOL EXTENDEDSETUP(HWND hDlg, HINSTANCE hDriver, LPFNDEVMODE lpfnExtDeviceMode)
{
    WORD wMode = DM_COPY | DM_PROMPT;
    LPDEVMODE lpIn = NULL;

    int nSize = lpfnExtDeviceMode(hDlg, hDriver, NULL, printerInfo.szDevice, printerInfo.pszPort, NULL, NULL, 0);
    /* Without room for the result the driver must not be asked to fill one. */
    if (nSize <= 0)
        return FALSE;
    HLOCAL hNew = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)nSize);
    if (!hNew)
        return FALSE;
    LPDEVMODE lpOut = (LPDEVMODE)LocalLock(hNew);
    if (!lpOut) {
        LocalFree(hNew);
        return FALSE;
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
        return FALSE;
    }
    if (printerInfo.hDevMode)
        LocalFree(printerInfo.hDevMode);
    printerInfo.hDevMode = hNew;
    return TRUE;
}

BOOL GETPRINTERINITDATA(HWND hDlg)
{
    char szFile[32];
    BOOL bChanged = FALSE;
    if (!printerInfo.pszPort || !DRIVERFILENAME(szFile, printerInfo.pszDriver))
        return FALSE;
    HINSTANCE hDriver = LoadLibrary(szFile);
    if ((UINT)hDriver < 32)
        return FALSE;

    FARPROC lpfnExt = GetProcAddress(hDriver, "ExtDeviceMode");
    if (lpfnExt) {
        bChanged = EXTENDEDSETUP(hDlg, hDriver, (LPFNDEVMODE)(void (*)(void))lpfnExt);
    } else {
        FARPROC lpfnOld = GetProcAddress(hDriver, "DEVICEMODE");
        if (lpfnOld) {
            ((LPFNDEVICEMODE)(void (*)(void))lpfnOld)(hDlg, hDriver, printerInfo.szDevice, printerInfo.pszPort);
            /* Such a driver keeps what the user confirmed itself, for its next device context. */
            bChanged = TRUE;
        }
    }
    FreeLibrary(hDriver);
    return bChanged;
}
