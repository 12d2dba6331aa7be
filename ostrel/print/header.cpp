/* FORMATHEADER and PRINTHEADER: the header and footer line of a page from its template. */
#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"

#define SECTION_BYTES 300
#define SECTION_LEFT 0
#define SECTION_CENTRE 1
#define SECTION_RIGHT 2

static void SYSTEMCLOCK(struct tm FAR *lptm)
{
    time_t t = time(NULL);
    localtime_r(&t, lptm);
}

CLOCKPROC lpfnClock = SYSTEMCLOCK;

typedef struct tagSECTIONS {
    char szText[3][SECTION_BYTES];
    int nCount[3];
    int nCurrent;
} SECTIONS;

/* Appends to the current section; a section keeps at most 299 characters. */
static void APPEND(SECTIONS FAR *s, LPCSTR lp, int n)
{
    int k = s->nCurrent;
    while (n-- > 0 && s->nCount[k] < SECTION_BYTES - 1)
        s->szText[k][s->nCount[k]++] = *lp++;
    s->szText[k][s->nCount[k]] = '\0';
}

/* The file part of a name: what follows the last backslash or slash. */
static LPCSTR FILEPART(LPCSTR lpName)
{
    LPCSTR lpPart = lpName;
    for (LPCSTR p = lpName; *p; p = AnsiNext(p))
        if (*p == '\\' || *p == '/')
            lpPart = p + 1;
    return lpPart;
}

static const char *const szDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char *const szMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/* "Mon Jan 06 09:10:00 1992": the time is characters 11 to 18, the date 0 to 10 and 20 to 23. */
static void CLOCKTEXT(const struct tm FAR *lptm, LPSTR lpOut)
{
    int nDay = lptm->tm_wday >= 0 && lptm->tm_wday < 7 ? lptm->tm_wday : 0;
    int nMonth = lptm->tm_mon >= 0 && lptm->tm_mon < 12 ? lptm->tm_mon : 0;
    int nYear = (lptm->tm_year + 1900) % 10000;
    if (nYear < 0)
        nYear = 0;
    wsprintf(lpOut, "%s %s %02d %02d:%02d:%02d %04d", (LPSTR)szDays[nDay], (LPSTR)szMonths[nMonth],
             lptm->tm_mday % 100, lptm->tm_hour % 100, lptm->tm_min % 100, lptm->tm_sec % 100, nYear);
}

/* The clock is read once per line, at its first time or date code. */
static LPCSTR READCLOCK(LPSTR lpClock)
{
    if (!lpClock[0]) {
        struct tm tmNow;
        memset(&tmNow, 0, sizeof tmNow);
        lpfnClock(&tmNow);
        CLOCKTEXT(&tmNow, lpClock);
    }
    return lpClock;
}

static BOOL ISCODE(char c, LPCSTR lpCodes, int nPair)
{
    return c == lpCodes[2 * nPair] || c == lpCodes[2 * nPair + 1];
}

/* Copies a section into the line at nStart, clipped to the line. */
static void PLACE(LPSTR lpLine, int nWidth, LPCSTR lpText, int nCount, int nWhere)
{
    if (nCount > nWidth)
        nCount = nWidth; /* keeps the section's first characters */
    int nStart = nWhere == SECTION_LEFT ? 0
                 : nWhere == SECTION_CENTRE ? (nWidth - nCount) / 2
                                            : nWidth - nCount;
    memcpy(lpLine + nStart, lpText, nCount);
}

int16_t FORMATHEADER(LPCSTR lpTemplate, LPSTR lpLine)
{
    static SECTIONS s;
    char szCodes[15];
    char szClock[32];

    memset(&s, 0, sizeof s);
    s.nCurrent = SECTION_CENTRE;
    szClock[0] = '\0';

    memset(szCodes, 0, sizeof szCodes);
    LoadString(hInstMain, IDS_CODES, szCodes, sizeof szCodes);

    for (LPCSTR p = lpTemplate; *p;) {
        if (*p != '&') {
            APPEND(&s, p++, 1);
            continue;
        }
        char c = p[1];
        if (!c)
            break;
        p += 2;
        if (ISCODE(c, szCodes, 0)) {
            LPCSTR lpPart = FILEPART(szFileName);
            APPEND(&s, lpPart, lstrlen(lpPart));
        } else if (ISCODE(c, szCodes, 1)) {
            LONG lPage = printJob.nPage;
            if (*p == '+') {
                LONG lOffset = 0;
                for (p++; *p >= '0' && *p <= '9'; p++)
                    if (lOffset < 100000000L) /* further digits would not fit a line anyway */
                        lOffset = lOffset * 10 + (*p - '0');
                lPage += lOffset;
            }
            char szPage[24];
            wsprintf(szPage, "%ld", lPage);
            APPEND(&s, szPage, lstrlen(szPage));
        } else if (ISCODE(c, szCodes, 2)) {
            APPEND(&s, READCLOCK(szClock) + 11, 8);
        } else if (ISCODE(c, szCodes, 3)) {
            APPEND(&s, READCLOCK(szClock), 11);
            APPEND(&s, szClock + 20, 4);
        } else if (c == '&') {
            APPEND(&s, "&", 1);
        } else if (ISCODE(c, szCodes, 4)) {
            s.nCurrent = SECTION_CENTRE;
        } else if (ISCODE(c, szCodes, 5)) {
            s.nCurrent = SECTION_RIGHT;
        } else if (ISCODE(c, szCodes, 6)) {
            s.nCurrent = SECTION_LEFT;
        }
        /* any other code letter is dropped with its "&" */
    }

    int nWidth = layout.nCharsPerLine;
    if (nWidth <= 0) {
        lpLine[0] = '\0';
        return 0;
    }
    memset(lpLine, ' ', nWidth);
    lpLine[nWidth] = '\0';
    for (int k = SECTION_LEFT; k <= SECTION_RIGHT; k++)
        PLACE(lpLine, nWidth, s.szText[k], s.nCount[k], k);
    return (int16_t)lstrlen(lpLine);
}

void PRINTHEADER(HDC hdc, int16_t nWhich)
{
    char szTemplate[150];
    lstrcpyn(szTemplate, pageFormat.szText[nWhich ? TEXT_FOOTER : TEXT_HEADER], sizeof szTemplate);

    if (!printJob.hLineBuf)
        return;
    LPSTR lpLine = (LPSTR)GlobalLock(printJob.hLineBuf);
    if (!lpLine)
        return;
    int16_t nLength = FORMATHEADER(szTemplate, lpLine);
    if (lpLine[0]) {
        PAGEPLACES places;
        PLACELINES(&places);
        int y = nWhich ? places.nFooterY : places.nHeaderY;
        int nTab = layout.nTabStop;
        /* A stop of 0 or less leaves the spacing to the device: every eight average widths. */
        printCalls.lpfnTabbedTextOut(hdc, layout.nLeftMargin, y, lpLine, nLength, nTab > 0 ? 1 : 0,
                                     nTab > 0 ? &nTab : NULL, layout.nLeftMargin);
    }
    GlobalUnlock(printJob.hLineBuf);
}
