// Text: the screen fonts' metrics against what they draw, alignment, tabs, DrawText's layout and
// prefixes, height rules, enumeration.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

namespace {

// Draws text on in-memory canvases and holds the answers of the metric, extent and enumeration
// calls against the pixels. InkOf scans a canvas for one exact colour and gathers the hits in an
// Ink, whose bounds start inverted so that the first hit sets them; with no hit, count stays 0 and
// right stays -1. Font owns a created font for the length of a scope, so tests select a stock font
// back before that scope ends. Tests that share a layout rule run it from a table of cases.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive-exclusive bounds
    int count = 0;
};

// The default rectangle, with its negative right edge, stands for the whole canvas. Right and
// bottom are one past the last hit: a single pixel at 4,7 gives 4, 7, 5, 8 and a count of 1.
Ink InkOf(const Canvas& c, uint32_t ink, RECT r = {0, 0, -1, -1}) {
    if (r.right < 0) r = {0, 0, c.w(), c.h()};
    Ink k;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (c.at(x, y) == ink) {
                k.left = std::min(k.left, x);
                k.top = std::min(k.top, y);
                k.right = std::max(k.right, x + 1);
                k.bottom = std::max(k.bottom, y + 1);
                ++k.count;
            }
    return k;
}

// Deletes its font on destruction. Declared after a Canvas it dies first, so it must no longer be
// selected in that canvas's DC by then.
struct Font {
    HFONT h;
    Font(int height, const char* face, int weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0, BYTE strike = 0)
        : h(CreateFont(height, 0, 0, 0, weight, italic, underline, strike, ANSI_CHARSET, 0, 0, 0, 0, face)) {}
    ~Font() { DeleteObject(h); }
};

TEST(ScreenFonts, HelvAtEightPointsIsTheElevenPixelBitmapFace) {
    Canvas c(10, 10);
    for (const char* face : {"Helv", "MS Sans Serif", "System"}) {
        // A negative height asks for the character height without internal leading: the 12-pixel
        // cell less 1 of leading is the 11 requested.
        Font f(-11, face);
        HGDIOBJ old = SelectObject(c.dc, f.h);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight, 12) << face;
        EXPECT_EQ(tm.tmAscent, 10) << face;
        EXPECT_EQ(tm.tmDescent, 2) << face;
        EXPECT_EQ(tm.tmInternalLeading, 1) << face;
        EXPECT_GE(tm.tmAveCharWidth, 5);
        EXPECT_LE(tm.tmAveCharWidth, 6);
        // This bit reads backwards from its Windows name, TMPF_FIXED_PITCH: set means variable
        // pitch.
        EXPECT_TRUE(tm.tmPitchAndFamily & 1) << "variable pitch";
        char name[32];
        // The face reported is the name asked for, and the count leaves out the terminating null.
        EXPECT_EQ(GetTextFace(c.dc, sizeof name, name), static_cast<int>(strlen(face)));
        EXPECT_STREQ(name, face);
        SelectObject(c.dc, old);
    }
    // The cell-height form of the same request gives the same face.
    Font cell(12, "Helv");
    SelectObject(c.dc, cell.h);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 12);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(ScreenFonts, SystemFontIsTheBoldSixteenPixelFace) {
    Canvas c(40, 20);
    TEXTMETRIC fresh{};
    // Nothing has been selected yet, so this reads the default font of the DC.
    ASSERT_TRUE(GetTextMetrics(c.dc, &fresh));  // a fresh context draws in it
    EXPECT_EQ(fresh.tmHeight, 16);
    EXPECT_EQ(fresh.tmWeight, FW_BOLD);
    // Asked for by name near its size it comes whatever weight the request names.
    Font byDefault(0, "System"), regular(16, "System", FW_NORMAL), em(-13, "System");
    for (HGDIOBJ f : {GetStockObject(SYSTEM_FONT), GetStockObject(DEVICE_DEFAULT_FONT), byDefault.h, regular.h, em.h}) {
        SelectObject(c.dc, f);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight, 16);
        EXPECT_EQ(tm.tmAscent, 13);
        EXPECT_EQ(tm.tmDescent, 3);
        EXPECT_EQ(tm.tmAveCharWidth, 7);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        EXPECT_TRUE(tm.tmPitchAndFamily & 1) << "variable pitch";
        char name[32];
        GetTextFace(c.dc, sizeof name, name);
        EXPECT_STREQ(name, "System");
    }
    // Its strokes are two pixels wide where the dialogs' 8-point face has one.
    auto stem = [](HGDIOBJ font) {
        Canvas k(20, 20);
        SelectObject(k.dc, font);
        // The letter l is a plain vertical stroke, so the width of its ink is the thickness of the
        // stem.
        TextOut(k.dc, 2, 0, "l", 1);
        Ink ink = InkOf(k, 0);
        // The font belongs to the caller and outlives this canvas, so it is deselected before the
        // canvas goes away.
        SelectObject(k.dc, GetStockObject(SYSTEM_FONT));
        return ink.right - ink.left;
    };
    Font helv(-11, "Helv");
    EXPECT_EQ(stem(GetStockObject(SYSTEM_FONT)), 2);
    EXPECT_EQ(stem(helv.h), 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(ScreenFonts, HeightRulesForScalableFaces) {
    Canvas c(4, 4);
    struct Case { int height; const char* face; } cases[] = {
        {-20, "Arial"}, {20, "Arial"}, {-16, "Courier New"}, {30, "Tms Rmn"}, {-13, "No Such Face"}, {-24, "Helv"}};
    for (auto k : cases) {
        Font f(k.height, k.face);
        SelectObject(c.dc, f.h);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
        // Negative heights must be met exactly once the internal leading is taken off, so -20
        // needs a cell of 20 plus leading. Positive ones limit the whole cell, which may fall one
        // pixel short: a request for 30 allows 29 or 30. An unknown face name still has to yield a
        // font that obeys this.
        if (k.height < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -k.height) << k.face;
        else {
            EXPECT_LE(tm.tmHeight, k.height) << k.face;
            EXPECT_GE(tm.tmHeight, k.height - 1) << k.face;
        }
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    Font mono(-16, "Courier New");
    SelectObject(c.dc, mono.h);
    // The extent packs width in the low word and height in the high word, so one comparison covers
    // both.
    EXPECT_EQ(GetTextExtent(c.dc, "iiii", 4), GetTextExtent(c.dc, "WWWW", 4));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(Text, ExtentAndMetricsMatchTheDrawnPixels) {
    for (int height : {-11, -20}) {
        Canvas c(200, 40);
        Font f(height, "Helv");
        SelectObject(c.dc, f.h);
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc, &tm);
        const char* s = "Hello, Wg|";
        DWORD ext = GetTextExtent(c.dc, s, 10);
        EXPECT_EQ(HIWORD(ext), tm.tmHeight);
        // COLORREF holds red in its low byte while the canvas reads pixels as 0xRRGGBB, so this
        // red is looked up as 0xFF0000 below.
        SetBkColor(c.dc, RGB(255, 0, 0));
        TextOut(c.dc, 5, 3, s, 10);
        // Opaque mode fills exactly the extent; the ink lies inside it.
        Ink bg = InkOf(c, 0xFF0000);
        Ink ink = InkOf(c, 0);
        EXPECT_EQ(bg.left, 5);
        EXPECT_EQ(bg.top, 3);
        EXPECT_EQ(bg.bottom, 3 + tm.tmHeight);
        EXPECT_LE(ink.right, 5 + LOWORD(ext));
        // The ink has to reach into the last character's cell; an extent that is too wide by a
        // whole character would fail here.
        EXPECT_GT(ink.right, 5 + LOWORD(ext) - tm.tmMaxCharWidth);
        EXPECT_GE(ink.left, 5);
        EXPECT_LE(ink.bottom, 3 + tm.tmHeight);
        EXPECT_GT(ink.bottom, 3 + tm.tmAscent);  // descenders of g and |
        // The last glyph may cover the rightmost background column, so the run's edge is the
        // further of the two colours.
        EXPECT_EQ(std::max(bg.right, ink.right), 5 + LOWORD(ext));
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST(Text, AlignmentCharacterExtraAndCurrentPosition) {
    Canvas c(200, 40);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    int w = LOWORD(GetTextExtent(c.dc, "HH", 2));
    // The reference point 100,20 becomes the right end of the cell and its baseline. The bottom
    // bound is exclusive, so the last row of the H is 19.
    SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
    TextOut(c.dc, 100, 20, "HH", 2);
    Ink k = InkOf(c, 0);
    EXPECT_EQ(k.bottom, 20);  // H sits on the baseline
    EXPECT_GE(k.top, 20 - tm.tmAscent);
    EXPECT_LE(k.right, 100);
    EXPECT_GE(k.left, 100 - w);
    SetTextCharacterExtra(c.dc, 3);
    // The extra follows the last character too: two characters at 3 each add 6.
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "HH", 2)), w + 6);
    SetTextCharacterExtra(c.dc, 0);
    // Replaces the earlier flags, which brings back left and top alignment. TextOut now starts at
    // the current position, 10,25, and ignores the 0,0 it is given.
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveTo(c.dc, 10, 25);
    TextOut(c.dc, 0, 0, "HH", 2);
    EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 10 + w);
}

// Where the run's cell lies against the reference point for each horizontal alignment, and how
// far the current position moves after it.
TEST(Text, HorizontalAlignmentPlacesTheCellAndMovesTheCurrentPosition) {
    struct Case { UINT align; int cell_left; int moved; };  // in units of the run's width w, halved
    // Halves keep the centred case in whole numbers: with w = 20, -1 puts the cell's left edge at
    // 90 and -2 at 80. Centred text leaves the current position alone even with TA_UPDATECP, and
    // right-aligned text moves it left by the full width.
    const Case cases[] = {
        {TA_LEFT, 0, 0}, {TA_CENTER, -1, 0}, {TA_RIGHT, -2, 0},
        {TA_LEFT | TA_UPDATECP, 0, 2}, {TA_CENTER | TA_UPDATECP, -1, 0}, {TA_RIGHT | TA_UPDATECP, -2, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        Canvas c(200, 30);
        SetBkColor(c.dc, RGB(0, 0, 255));  // the opaque cell shows where the run was put
        int w = LOWORD(GetTextExtent(c.dc, "HH", 2));
        // An odd width would make w / 2 round and the expected positions ambiguous.
        ASSERT_EQ(w % 2, 0);
        SetTextAlign(c.dc, k.align);
        MoveTo(c.dc, 100, 5);
        TextOut(c.dc, 100, 5, "HH", 2);
        Ink cell = InkOf(c, 0x0000FF);
        EXPECT_EQ(cell.left, 100 + k.cell_left * w / 2);
        EXPECT_EQ(cell.top, 5);
        EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 100 + k.moved * w / 2);
    }
}

// Spaced-out text on the screen: each character the extra further on than the one before, and an
// opaque background under the whole run, the extras included.
TEST(Text, CharacterExtraSpacesTheDrawnCharacters) {
    const std::map<uint32_t, char> legend{{0xFFFFFF, '.'}, {0x000000, '#'}, {0x0000FF, 'b'}};
    Canvas spaced(120, 30), apart(120, 30);
    SetBkMode(spaced.dc, TRANSPARENT);
    SetBkMode(apart.dc, TRANSPARENT);
    SetTextCharacterExtra(spaced.dc, 3);
    TextOut(spaced.dc, 5, 5, "Wil", 3);
    int x = 5;
    // Builds the reference picture by hand, one TextOut for each character, advancing by its plain
    // width plus 3.
    for (char ch : std::string("Wil")) {
        TextOut(apart.dc, x, 5, &ch, 1);
        x += LOWORD(GetTextExtent(apart.dc, &ch, 1)) + 3;
    }
    EXPECT_EQ(spaced.Picture(legend), apart.Picture(legend));
    // After the loop x also includes the 3 behind the last character, as the measured extent must.
    EXPECT_EQ(LOWORD(GetTextExtent(spaced.dc, "Wil", 3)), x - 5);

    Canvas opaque(120, 30);
    SetTextCharacterExtra(opaque.dc, 3);
    SetBkColor(opaque.dc, RGB(0, 0, 255));
    TextOut(opaque.dc, 5, 5, "Wil", 3);
    TEXTMETRIC tm{};
    GetTextMetrics(opaque.dc, &tm);
    Ink bg = InkOf(opaque, 0x0000FF), ink = InkOf(opaque, 0);
    // Glyph pixels can hide the first or last background column, so both colours are needed to
    // find the edges of the run.
    EXPECT_EQ(std::min(bg.left, ink.left), 5);
    EXPECT_EQ(std::max(bg.right, ink.right), x);
    EXPECT_EQ(bg.top, 5);
    EXPECT_EQ(bg.bottom, 5 + tm.tmHeight);
}

TEST(Text, TabStopsFromTheOrigin) {
    Canvas c(400, 20);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    int a = LOWORD(GetTextExtent(c.dc, "a", 1)), b = LOWORD(GetTextExtent(c.dc, "b", 1));
    // The expected width is the end of the last b less the start at 10. With one stop of 40 and
    // origin 10, the stops lie at 50 and 90, giving 80 + b; with origin 0 they lie at 40 and 80,
    // giving 70 + b. For 30 and 32 the second stop is at 42, already behind the first b, so that
    // tab adds nothing.
    struct Case {
        std::vector<int> tabs;
        int origin;
        int want;  // width returned for "a\tb\tb" drawn at x = 10
    } cases[] = {
        {{40}, 10, 80 + b},                       // one position: stops every 40 from the origin
        {{40}, 0, 70 + b},                        // origin 0: stops at 40, 80 -> from x 10
        {{0}, 10, 16 * tm.tmAveCharWidth + b},     // 0: every 8 average widths
        {{}, 10, 16 * tm.tmAveCharWidth + b},
        {{30, 45}, 10, 45 + b},                   // listed stops
        {{30, 32}, 10, 30 + b + b},               // past the last stop a tab stays put
    };
    for (auto& k : cases) {
        LONG r = TabbedTextOut(c.dc, 10, 0, "a\tb\tb", 5, static_cast<int>(k.tabs.size()), k.tabs.empty() ? nullptr : k.tabs.data(), k.origin);
        EXPECT_EQ(LOWORD(r), k.want) << k.tabs.size() << " " << k.origin;
        EXPECT_EQ(HIWORD(r), tm.tmHeight);
        // Measuring takes no origin, so the stops count from the start of the string and the
        // single tab lands on the first one.
        EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.dc, "a\tb", 3, 1, k.tabs.empty() ? nullptr : k.tabs.data())),
                  k.tabs.empty() ? 8 * tm.tmAveCharWidth + b : (k.tabs[0] > 0 ? k.tabs[0] : 8 * tm.tmAveCharWidth) + b);
    }
    (void)a;
}

TEST(Text, TabbedLinesDrawAndMeasureAsTheirRunsInEveryMapMode) {
    // A line drawn by TabbedTextOut against the same runs drawn by TextOut where the stops put
    // them: the same pixels, and the extent of the line's runs and gaps. Long lines, characters of
    // two and three bytes, and map modes that move and scale (where a scaled stop may round to
    // another pixel than the run's own position, only lines without tabs are compared by pixel).
    std::string words = "0123456789 The quick brown fox, Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x94 42 \xE2\x82\xAC. ";
    // Repeated whole phrases keep the multi-byte characters intact, and they recur at many places
    // along the line.
    std::string longline;
    while (longline.size() < 500) longline += words;
    // In the metric and twips modes y grows upwards, so the negative y values put the text below
    // the top edge of the canvas. The stop is given in the logical units of its mode.
    struct Mode {
        int map_mode;
        POINT win_org, vp_org;
        int y, stop, slack;  // slack: the extent's rounding, in logical units
    } modes[] = {
        {MM_TEXT, {0, 0}, {5, 3}, 4, 120, 0},
        {MM_TEXT, {10, -2}, {0, 0}, 4, 120, 0},
        {MM_LOMETRIC, {0, 0}, {0, 0}, -10, 300, 6},
        {MM_TWIPS, {0, 0}, {0, 0}, -60, 1800, 30},
    };
    // The line with an empty head begins with its tab, so its first ink belongs at the first stop.
    struct Line {
        std::string head, tail;  // tail: after one tab, none for a line without one
        bool tab;
    } lines[] = {{"Plain", "", false}, {longline, "", false}, {"ab", "cd", true},
                 {"Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC 42", true}, {"", "x", true}};
    for (const Mode& m : modes) {
        for (const Line& l : lines) {
            SCOPED_TRACE(testing::Message() << "mode " << m.map_mode << " org " << m.win_org.x << " line " << l.head.substr(0, 10));
            Canvas tabbed(700, 40), runs(700, 40);
            for (Canvas* c : {&tabbed, &runs}) {
                SetBkMode(c->dc, TRANSPARENT);
                SetMapMode(c->dc, m.map_mode);
                SetWindowOrg(c->dc, m.win_org.x, m.win_org.y);
                SetViewportOrg(c->dc, m.vp_org.x, m.vp_org.y);
            }
            const int x = 12;
            std::string text = l.tab ? l.head + "\t" + l.tail : l.head;
            // The start x is also passed as the tab origin, so the stops fall at x + stop and x +
            // 2 * stop.
            LONG r = TabbedTextOut(tabbed.dc, x, m.y, text.data(), static_cast<int>(text.size()), 1, &m.stop, x);
            int head = LOWORD(GetTextExtent(runs.dc, l.head.data(), static_cast<int>(l.head.size())));
            TextOut(runs.dc, x, m.y, l.head.data(), static_cast<int>(l.head.size()));
            int want = head;
            if (l.tab) {
                // A tab goes to the first stop beyond the head. The heads used with a tab are
                // short, so two candidates are enough.
                int at = head < m.stop ? m.stop : 2 * m.stop;
                TextOut(runs.dc, x + at, m.y, l.tail.data(), static_cast<int>(l.tail.size()));
                want = at + LOWORD(GetTextExtent(runs.dc, l.tail.data(), static_cast<int>(l.tail.size())));
            }
            EXPECT_NEAR(LOWORD(r), want, m.slack);
            EXPECT_EQ(LOWORD(GetTabbedTextExtent(runs.dc, text.data(), static_cast<int>(text.size()), 1, &m.stop)), LOWORD(r));
            // Without TA_UPDATECP neither the tabs nor the runs may move the current position.
            EXPECT_EQ(GetCurrentPosition(tabbed.dc), 0u);
            EXPECT_GT(InkOf(tabbed, 0).count, 0);
            if (m.map_mode == MM_TEXT) {
                // Where the ink begins: the first run's cell, moved by both origins.
                Ink ink = InkOf(tabbed, 0);
                // A device position is the logical one less the window origin plus the viewport
                // origin: x 12 becomes 17 in the first mode and 2 in the second, and y 4 becomes 7
                // and 6. The few pixels of tolerance below allow for the blank margin inside a
                // glyph's cell.
                int left = (l.head.empty() ? x + m.stop : x) - m.win_org.x + m.vp_org.x, top = m.y - m.win_org.y + m.vp_org.y;
                EXPECT_GE(ink.left, left);
                EXPECT_LE(ink.left, left + 3);
                EXPECT_GE(ink.top, top);
                EXPECT_LE(ink.top, top + 6);
            }
            if (l.tab && m.map_mode != MM_TEXT) continue;
            // Counting the differences gives one failure for a bad line instead of thousands.
            int differ = 0;
            for (int py = 0; py < 40; ++py)
                for (int px = 0; px < 700; ++px) differ += tabbed.at(px, py) != runs.at(px, py);
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(DrawText, LayoutFlags) {
    Canvas c(120, 60);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    int hello = LOWORD(GetTextExtent(c.dc, "Hello", 5));
    // Two pixels wider than one word, so a second Hello cannot share its line.
    RECT r{0, 0, hello + 2, 60};
    // Word break: each word on its own line; the rectangle reports the widest.
    RECT calc = r;
    EXPECT_EQ(DrawText(c.dc, "Hello Hello  Hello", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, 3 * tm.tmHeight);
    // The blanks at a break must not count towards the width, or this would exceed one word.
    EXPECT_EQ(calc.right, hello);
    EXPECT_EQ(InkOf(c, 0).count, 0);  // CALCRECT draws nothing
    calc = r;
    // Both "\n" and "\r\n" count as a single line break.
    EXPECT_EQ(DrawText(c.dc, "one\ntwo\r\nthree", -1, &calc, DT_CALCRECT), 3 * tm.tmHeight);
    RECT wide{0, 0, 120, 60};
    // The return value runs from the rectangle's top to the bottom of the text, not just the text
    // height: with the 16-pixel system font it is 22 + 16 = 38.
    EXPECT_EQ(DrawText(c.dc, "Hello", -1, &wide, DT_CENTER | DT_VCENTER | DT_SINGLELINE), (60 - tm.tmHeight) / 2 + tm.tmHeight);
    Ink k = InkOf(c, 0);
    // The margins on either side of the glyphs need not match, so the ink may sit slightly off
    // centre.
    EXPECT_NEAR((k.left + k.right) / 2.0, 60, 2);
    EXPECT_GE(k.top, (60 - tm.tmHeight) / 2);
    EXPECT_LE(k.bottom, (60 + tm.tmHeight) / 2 + 1);
    Canvas right(120, 20);
    SetBkMode(right.dc, TRANSPARENT);
    RECT rr{0, 0, 120, 20};
    DrawText(right.dc, "Hello", -1, &rr, DT_RIGHT | DT_SINGLELINE);
    EXPECT_LE(InkOf(right, 0).right, 120);
    EXPECT_GT(InkOf(right, 0).left, 120 - hello - 1);
    // Drawing stays inside the rectangle unless told otherwise.
    Canvas clip(120, 20);
    RECT small{0, 0, 10, 20};
    // There is no DT_NOCLIP here, so glyphs crossing x = 10 must be cut there.
    DrawText(clip.dc, "Hello Hello", -1, &small, DT_SINGLELINE);
    EXPECT_LE(InkOf(clip, 0).right, 10);
}

TEST(DrawText, PrefixUnderlinesOneCharacter) {
    Canvas c(100, 20), plain(100, 20);
    for (Canvas* k : {&c, &plain}) SetBkMode(k->dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    RECT r{0, 0, 100, 20};
    DrawText(c.dc, "&Save", -1, &r, DT_SINGLELINE);
    DrawText(plain.dc, "Save", -1, &r, DT_SINGLELINE);
    // The same glyphs, plus a line under the S only.
    int ow = LOWORD(GetTextExtent(c.dc, "S", 1));
    // A strip one pixel high just below the baseline. Save has no descenders, so any ink found
    // here comes from the underline.
    RECT under{0, tm.tmAscent + 1, 100, tm.tmAscent + 2};
    Ink u = InkOf(c, 0, under), pu = InkOf(plain, 0, under);
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, ow);
    // As many pixels as the S is wide means a line without gaps that stops before the next letter.
    EXPECT_EQ(u.count, ow);
    EXPECT_EQ(pu.count, 0);
    // Everything down to the underline's row must hold the same amount of ink, so the ampersand
    // neither shows nor shifts glyphs out of view.
    Ink above = InkOf(c, 0, {0, 0, 100, tm.tmAscent + 1}), pabove = InkOf(plain, 0, {0, 0, 100, tm.tmAscent + 1});
    EXPECT_EQ(above.count, pabove.count);
    Canvas lit(100, 20), noprefix(100, 20);
    // A doubled ampersand draws one literal ampersand, which must look just like a single one
    // drawn with prefixes turned off.
    DrawText(lit.dc, "a&&b", -1, &r, DT_SINGLELINE);
    DrawText(noprefix.dc, "a&b", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(lit.Picture({{0, '#'}, {0xFFFFFF, '.'}}), noprefix.Picture({{0, '#'}, {0xFFFFFF, '.'}}));
}

TEST(Text, StylesChangeWhatIsDrawn) {
    // Draws the same word in each style and returns its ink with its metrics. The font is
    // destroyed before the canvas, hence the stock font selected at the end.
    auto draw = [](int weight, BYTE italic, BYTE underline, BYTE strike) {
        Canvas c(120, 30);
        Font f(-11, "Helv", weight, italic, underline, strike);
        SelectObject(c.dc, f.h);
        SetBkMode(c.dc, TRANSPARENT);
        TextOut(c.dc, 2, 2, "Hamburg", 7);
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc, &tm);
        Ink k = InkOf(c, 0);
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        return std::make_pair(k, tm);
    };
    auto [plain, ptm] = draw(FW_NORMAL, 0, 0, 0);
    auto [bold, btm] = draw(FW_BOLD, 0, 0, 0);
    auto [under, utm] = draw(FW_NORMAL, 0, 1, 0);
    auto [strike, stm] = draw(FW_NORMAL, 0, 0, 1);
    auto [italic, itm] = draw(FW_NORMAL, 1, 0, 0);
    EXPECT_GT(bold.count, plain.count);
    EXPECT_EQ(btm.tmWeight, FW_BOLD);
    EXPECT_TRUE(utm.tmUnderlined);
    EXPECT_GT(under.count, plain.count + 30);
    EXPECT_TRUE(stm.tmStruckOut);
    // A strike-out crosses the letters, so many of its pixels were inked already and the gain is
    // smaller than the underline's.
    EXPECT_GT(strike.count, plain.count + 15);
    EXPECT_TRUE(itm.tmItalic);
    EXPECT_NE(italic.count, 0);
}

// The data argument carries the address of the caller's vector. The third entry makes this return
// 0, which ends the enumeration. Sizes come as positive cell heights, so they must equal tmHeight.
int Collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
    auto* out = reinterpret_cast<std::vector<std::pair<std::string, int>>*>(data);
    out->push_back({lf->lfFaceName, lf->lfHeight});
    EXPECT_EQ(lf->lfHeight, tm->tmHeight);
    return out->size() < 3 ? 1 : 0;
}

// Any nonzero result continues the enumeration, and 7 is distinctive enough to show that EnumFonts
// passes back the callback's last value.
int CollectAll(const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) {
    reinterpret_cast<std::vector<std::pair<std::string, int>>*>(data)->push_back({lf->lfFaceName, type});
    return 7;
}

TEST(ScreenFonts, EnumerationListsFacesThenSizes) {
    Canvas c(2, 2);
    std::vector<std::pair<std::string, int>> faces;
    EXPECT_EQ(EnumFonts(c.dc, nullptr, CollectAll, reinterpret_cast<LPARAM>(&faces)), 7);
    ASSERT_GE(faces.size(), 3u);
    EXPECT_EQ(faces[0].first, "Helv");
    EXPECT_EQ(faces[0].second, RASTER_FONTTYPE);
    std::vector<std::pair<std::string, int>> sizes;
    // The lower-case name must still find Helv, and naming a face switches the listing from faces
    // to sizes.
    EXPECT_EQ(EnumFonts(c.dc, "helv", Collect, reinterpret_cast<LPARAM>(&sizes)), 0);
    ASSERT_EQ(sizes.size(), 3u);  // the callback's 0 stopped it
    EXPECT_EQ(sizes[0].second, 12);
    EXPECT_LT(sizes[0].second, sizes[1].second);
    std::vector<std::pair<std::string, int>> none;
    // With no matching face the callback is not called, and the result is 0.
    EXPECT_EQ(EnumFonts(c.dc, "No Such Face", CollectAll, reinterpret_cast<LPARAM>(&none)), 0);
    EXPECT_TRUE(none.empty());
}

TEST(Text, BytesThatAreNotUtf8StillDraw) {
    Canvas c(60, 20);
    // None of these bytes forms a valid UTF-8 sequence: C4 and E9 lack their continuation bytes,
    // and FF cannot occur in UTF-8.
    EXPECT_TRUE(TextOut(c.dc, 0, 0, "\xC4\xFF\xE9", 3));
    EXPECT_GT(LOWORD(GetTextExtent(c.dc, "\xC4\xFF\xE9", 3)), 0);
    EXPECT_EQ(GetTextExtent(c.dc, "\xC3\xA9", 2), GetTextExtent(c.dc, "\xE9", 1));  // UTF-8 é and Latin-1 é
}

}  // namespace
