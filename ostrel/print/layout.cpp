/* INCHESTODEVICE, READINTL and SETUPPAGE: margins in device units, the page geometry, the printer font. */
#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"

PAGEFORMAT pageFormat = {
    .bExpandTabs = 1,
    .nTabSize = 8,
};

LAYOUT layout;

/* Longest run of digits that is read exactly; more digits cannot change a 16-bit result. */
#define MAX_DIGITS 30

static int16_t CLAMP16(__int128 v)
{
    if (v > INT16_MAX)
        return INT16_MAX;
    if (v < INT16_MIN)
        return INT16_MIN;
    return (int16_t)v;
}

/* The leading decimal digits of lp as a number, and how many of them there are (at most MAX_DIGITS). */
static __int128 LEADINGDIGITS(LPCSTR lp, int FAR *lpnDigits)
{
    __int128 v = 0;
    int n = 0;
    while (lp[n] >= '0' && lp[n] <= '9' && n < MAX_DIGITS) {
        v = v * 10 + (lp[n] - '0');
        n++;
    }
    if (lpnDigits)
        *lpnDigits = n;
    return v;
}

int16_t INCHESTODEVICE(LPCSTR lpText, int16_t nDotsPerInch)
{
    char szCopy[151];
    lstrcpyn(szCopy, lpText, sizeof szCopy);

    char cSep = pageFormat.szDecimal[0];
    LPSTR lpSep = cSep ? strchr(szCopy, cSep) : NULL;
    __int128 lFraction = 0;
    if (lpSep) {
        *lpSep = '\0';
        LPSTR lpFrac = lpSep + 1;
        char szFrac[152];
        lstrcpyn(szFrac, lpFrac, 150);
        if (lstrlen(szFrac) == 1)
            lstrcat(szFrac, "0"); /* one digit means tenths: .5 is 50 hundredths */
        int nDigits;
        __int128 lValue = LEADINGDIGITS(szFrac, &nDigits);
        /* Up to two digits count hundredths; longer fractions are true decimal fractions. */
        __int128 lScale = 100;
        if (nDigits > 2) {
            lScale = 1;
            for (int k = 0; k < nDigits; k++)
                lScale *= 10;
        }
        lFraction = lValue * nDotsPerInch / lScale;
    }
    int nWholeDigits;
    __int128 lWhole = LEADINGDIGITS(szCopy, &nWholeDigits);
    if (lWhole > INT16_MAX)
        lWhole = INT16_MAX; /* enough to saturate any resolution */
    return CLAMP16(lWhole * nDotsPerInch + lFraction);
}

void READINTL(void)
{
    GetProfileString("intl", "sDecimal", ".", pageFormat.szDecimal, sizeof pageFormat.szDecimal);
    /* An empty or blank entry names no separator: the full stop serves, so that the margins are
       shown, checked and converted with one and the same. */
    if (pageFormat.szDecimal[0] == '\0' || pageFormat.szDecimal[0] == ' ' || pageFormat.szDecimal[0] == '\t')
        lstrcpy(pageFormat.szDecimal, ".");
    char cSep = pageFormat.szDecimal[0];
    for (int k = TEXT_LEFT; k <= TEXT_BOTTOM; k++)
        for (LPSTR p = pageFormat.szText[k]; *p; p++)
            if (*p == '.')
                *p = cSep;
}

static int16_t DIVIDE16(int32_t a, int32_t b)
{
    return b > 0 ? CLAMP16(a / b) : 0;
}

void COMPUTELAYOUT(const PAGEMEASURE FAR *lpm)
{
    LAYOUT *l = &layout;
    FONTCHOICE *f = &fontChoice;

    l->nExtLeading = CLAMP16(lpm->tm.tmExternalLeading);
    f->nWeight = CLAMP16(lpm->tm.tmWeight);

    l->nHorzRes = CLAMP16(lpm->nHorzRes);
    l->nVertRes = CLAMP16(lpm->nVertRes);
    l->nLogPixelsX = CLAMP16(lpm->nLogPixelsX);
    l->nLogPixelsY = CLAMP16(lpm->nLogPixelsY);
    l->nHalfInch = l->nLogPixelsY / 2;

    l->nTopMargin = INCHESTODEVICE(pageFormat.szTop, l->nLogPixelsY);
    l->nBottomMargin = INCHESTODEVICE(pageFormat.szBottom, l->nLogPixelsY);
    l->nLeftMargin = INCHESTODEVICE(pageFormat.szLeft, l->nLogPixelsX);
    l->nRightMargin = INCHESTODEVICE(pageFormat.szRight, l->nLogPixelsX);

    /* Margins in blanks of the device's own font; a zero-width blank counts no characters. */
    int16_t nLeftChars = DIVIDE16(l->nLeftMargin, lpm->nBlankWidth);
    int16_t nRightChars = DIVIDE16(l->nRightMargin, lpm->nBlankWidth);

    BOOL bChoice = !printerInfo.bUseDefault && !f->bNoFontChosen &&
                   f->lFace >= 0 && f->lFace < f->lFaceCount && f->lFace < MAX_FACES &&
                   f->lSize >= 0 && f->lSize < f->lSizeCount && f->lSize < MAX_SIZES;
    if (!bChoice) {
        l->nLineHeight = CLAMP16((__int128)lpm->tm.tmHeight + lpm->tm.tmExternalLeading);
        l->nCharWidth = CLAMP16(lpm->tm.tmAveCharWidth);
        f->bCharSet = lpm->tm.tmCharSet;
        f->bPitchFamily = lpm->tm.tmPitchAndFamily;
        f->bItalic = lpm->tm.tmItalic;
        f->bUnderline = lpm->tm.tmUnderlined;
        f->bStrikeOut = lpm->tm.tmStruckOut;
    } else {
        l->nLineHeight = f->nSizeHeight[f->lSize];
        l->nCharWidth = f->nSizeWidth[f->lSize];
        f->bCharSet = f->bFaceCharSet[f->lFace];
        lstrcpyn(f->szFace, f->szFaces[f->lFace], sizeof f->szFace);
    }

    l->nTabStop = CLAMP16((__int128)l->nCharWidth * pageFormat.nTabSize);
    l->nLinesPerPage = DIVIDE16(l->nVertRes, l->nLineHeight);
    l->nCharsPerLine = CLAMP16((__int128)DIVIDE16(l->nHorzRes, l->nCharWidth) - nLeftChars - nRightChars);
}

void PLACELINES(PAGEPLACES FAR *lpPlaces)
{
    const LAYOUT *l = &layout;
    int nLine = l->nLineHeight > 0 ? l->nLineHeight : 0;
    /* Header and footer half an inch from the edges; a font taller than that half inch moves the
       footer up, so that it stays on the printable area. */
    lpPlaces->nHeaderY = l->nHalfInch - l->nExtLeading;
    if (lpPlaces->nHeaderY < 0)
        lpPlaces->nHeaderY = 0;
    lpPlaces->nFooterY = l->nVertRes - l->nExtLeading - l->nHalfInch;
    if (lpPlaces->nFooterY > l->nVertRes - nLine)
        lpPlaces->nFooterY = l->nVertRes - nLine;
    /* The first line ends on the top margin, unless that would put it on the header line. */
    lpPlaces->nFirstY = l->nTopMargin - nLine;
    if (lpPlaces->nFirstY < lpPlaces->nHeaderY + nLine)
        lpPlaces->nFirstY = lpPlaces->nHeaderY + nLine;
    /* Lines start above the bottom margin, and end on the footer line at the lowest. */
    lpPlaces->nEndY = l->nVertRes - l->nBottomMargin;
    if (lpPlaces->nEndY > lpPlaces->nFooterY - nLine + 1)
        lpPlaces->nEndY = lpPlaces->nFooterY - nLine + 1;
}

BOOL CANPRINT(void)
{
    if (!printerInfo.hdcPrinter || layout.nLineHeight <= 0 || layout.nLinesPerPage <= 0)
        return FALSE;
    PAGEPLACES places;
    PLACELINES(&places);
    return places.nFirstY < places.nEndY;
}

void SETUPPAGE(HDC hdc)
{
    if (layout.hPrinterFont) {
        DeleteObject(layout.hPrinterFont);
        layout.hPrinterFont = 0;
    }
    if (!hdc) {
        /* Nothing to measure: a layout of zeros, which printing refuses. */
        memset(&layout, 0, sizeof layout);
        return;
    }

    PAGEMEASURE m;
    memset(&m, 0, sizeof m);
    GetTextMetrics(hdc, &m.tm);
    m.nHorzRes = GetDeviceCaps(hdc, HORZRES);
    m.nVertRes = GetDeviceCaps(hdc, VERTRES);
    m.nLogPixelsX = GetDeviceCaps(hdc, LOGPIXELSX);
    m.nLogPixelsY = GetDeviceCaps(hdc, LOGPIXELSY);
    m.nBlankWidth = LOWORD(GetTextExtent(hdc, " ", 1));
    COMPUTELAYOUT(&m);

    const FONTCHOICE *f = &fontChoice;
    layout.hPrinterFont = CreateFont(layout.nLineHeight, layout.nCharWidth, 0, 0, f->nWeight, f->bItalic,
                                     f->bUnderline, f->bStrikeOut, f->bCharSet, 0, 0, f->bQuality,
                                     f->bPitchFamily, f->szFace);
}
