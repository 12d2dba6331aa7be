/* GETPRINTERDC: finds the current printer in the profile, shows it, and opens its device context. */
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

PRINTERINFO printerInfo = {
    .bUseDefault = 1,
};

static char szEmpty[1];

BOOL SPLITDEVICE(LPSTR lpDevice, LPSTR FAR *lplpDriver, LPSTR FAR *lplpPort)
{
    LPSTR p = lpDevice;
    *lplpDriver = NULL;
    *lplpPort = NULL;
    while (*p) {
        if (*p == ',') {
            *p++ = '\0';
            while (*p == ' ')
                p++;
            if (!*lplpDriver) {
                *lplpDriver = p;
                continue; /* the driver may itself start with a comma: an empty field */
            }
            *lplpPort = p; /* the port is the whole rest, further commas included */
            break;
        }
        p = AnsiNext(p);
    }
    return lpDevice[0] && *lplpDriver && **lplpDriver && *lplpPort && **lplpPort;
}

LPSTR SPLITPORTS(LPSTR lpPorts)
{
    LPSTR p = lpPorts;
    LPSTR lpFirst = NULL;
    int nField = 0;
    while (*p) {
        if (*p == ',') {
            *p++ = '\0';
            while (*p == ' ')
                p++;
            if (++nField == 1)
                lpFirst = p;
            continue;
        }
        p = AnsiNext(p);
    }
    return lpFirst;
}

BOOL ISPORTACTIVE(LPCSTR lpPort)
{
    for (LPCSTR p = lpPort; *p; p = AnsiNext(p))
        if (*p == ':')
            return TRUE;
    return FALSE;
}

BOOL JOINDEVICE(LPSTR lpOut, LPCSTR lpChosen, LPCSTR lpValue)
{
    if (lstrlen(lpChosen) + 1 + lstrlen(lpValue) > 150)
        return FALSE;
    lstrcpy(lpOut, lpChosen);
    lstrcat(lpOut, ",");
    lstrcat(lpOut, lpValue);
    return TRUE;
}

void CHECKDEVMODE(LPCSTR lpDevice)
{
    if (!printerInfo.hDevMode)
        return;
    LPSTR lpKept = (LPSTR)LocalLock(printerInfo.hDevMode);
    BOOL bSame = lpKept && lstrcmp(lpDevice, lpKept) == 0;
    LocalUnlock(printerInfo.hDevMode);
    if (!bSame) {
        LocalFree(printerInfo.hDevMode);
        printerInfo.hDevMode = 0;
    }
}

int16_t DRIVERLEVEL(LPCSTR lpDriver)
{
    HMODULE hDriver = GetModuleHandle(lpDriver);
    if (hDriver && GetProcAddress(hDriver, "ExtDeviceMode"))
        return 3;
    if (hDriver && GetProcAddress(hDriver, "DEVICEMODE"))
        return 2;
    return 1;
}

/* No printer: the device name is emptied and the device context held so far is let go. */
static HDC NOPRINTER(void)
{
    printerInfo.szDevice[0] = '\0';
    printerInfo.pszDriver = szEmpty;
    printerInfo.pszPort = szEmpty;
    if (printerInfo.hdcPrinter) {
        DeleteDC(printerInfo.hdcPrinter);
        printerInfo.hdcPrinter = 0;
    }
    return 0;
}

HDC GETPRINTERDC(HWND hDlg)
{
    /* Profile values are read into room larger than szDevice, so that a value that does not fit
       is refused instead of being cut into another printer's name. */
    char szValue[512];
    PRINTERINFO *p = &printerInfo;

    p->nLevel = 0;
    memset(p->szDevice, 0, sizeof p->szDevice);
    memset(p->szPorts, 0, sizeof p->szPorts);
    p->pszPortsPort = NULL;

    if (p->bUseDefault) {
        p->bUseDefault = 0;
        if (GetProfileString("windows", "device", "", szValue, sizeof szValue) <= 0)
            return NOPRINTER();
        if (lstrlen(szValue) > 150)
            return NOPRINTER();
        lstrcpy(p->szDevice, szValue);
    } else {
        if (GetProfileString("devices", p->szChosen, "", szValue, sizeof szValue) <= 0)
            return NOPRINTER();
        if (!JOINDEVICE(p->szDevice, p->szChosen, szValue))
            return NOPRINTER();
    }

    if (!SPLITDEVICE(p->szDevice, &p->pszDriver, &p->pszPort))
        return NOPRINTER();

    SetDlgItemText(hDlg, IDC_DEVICE, p->szDevice);
    SetDlgItemText(hDlg, IDC_DRIVER, p->pszDriver);

    LPCSTR lpRetryPort = "";
    if (ISPORTACTIVE(p->pszPort)) {
        SetDlgItemText(hDlg, IDC_STATUS, "Active");
        SetDlgItemText(hDlg, IDC_PORT, p->pszPort);
    } else {
        SetDlgItemText(hDlg, IDC_STATUS, "Inactive");
        if (GetProfileString("PrinterPorts", p->szDevice, "", p->szPorts, sizeof p->szPorts) > 0)
            p->pszPortsPort = SPLITPORTS(p->szPorts);
        LPCSTR lpFound = p->pszPortsPort ? p->pszPortsPort : "";
        if (lstrlen(lpFound) > (int)(p->szDevice + sizeof p->szDevice - 1 - p->pszPort))
            return NOPRINTER();
        lstrcpy(p->pszPort, lpFound);
        lpRetryPort = p->pszPort;
        SetDlgItemText(hDlg, IDC_PORT, p->pszPort);
    }

    CHECKDEVMODE(p->szDevice);

    if (p->hdcPrinter) {
        DeleteDC(p->hdcPrinter);
        p->hdcPrinter = 0;
    }

    /* A driver the program would not load for its setup is not loaded at all: the printer is
       refused as one whose driver is missing, rather than shown with a Setup that does nothing. */
    char szFile[32];
    BOOL bLoadable = DRIVERFILENAME(szFile, p->pszDriver);
    const void *lpInit = p->hDevMode ? LocalLock(p->hDevMode) : NULL;
    if (bLoadable) {
        p->hdcPrinter = CreateDC(p->pszDriver, p->szDevice, p->pszPort, lpInit);
        if (!p->hdcPrinter)
            p->hdcPrinter = CreateDC(p->pszDriver, p->szDevice, lpRetryPort, lpInit);
    }
    if (!p->hdcPrinter)
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NODC, p->pszDriver);
    if (p->hDevMode)
        LocalUnlock(p->hDevMode);

    if (!p->hdcPrinter)
        return 0;

    p->nLevel = DRIVERLEVEL(p->pszDriver);
    SetDlgItemInt(hDlg, IDC_LEVEL, (UINT)(int)p->nLevel, TRUE);
    return p->hdcPrinter;
}

HDC REOPENPRINTERDC(void)
{
    PRINTERINFO *p = &printerInfo;
    if (!p->hdcPrinter)
        return 0;
    const void *lpInit = p->hDevMode ? LocalLock(p->hDevMode) : NULL;
    HDC hdc = CreateDC(p->pszDriver, p->szDevice, p->pszPort, lpInit);
    if (p->hDevMode)
        LocalUnlock(p->hDevMode);
    if (!hdc) {
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NODC, p->pszDriver);
        return p->hdcPrinter;
    }
    DeleteDC(p->hdcPrinter);
    p->hdcPrinter = hdc;
    return hdc;
}
