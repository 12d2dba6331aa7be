// Frame polylines per painter and size, and CTLREPAINT's choice of painter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ostrel/look/framegeom.h"

namespace {

// Checks frames as plain coordinates, with no window or device context: which polylines MAKEFRAME
// builds for a painter and size, and which painter CHOOSEFRAME picks for a control. Frame copies
// the result into Line values; Show turns these into text for exact comparison, and Rasterise
// turns them into pixels where coverage and corners matter. The client area's top-left pixel is
// (0,0), so negative coordinates lie outside it.
struct Line {
    int pen;
    std::vector<std::pair<int, int>> pts;
    bool operator==(const Line&) const = default;
};

constexpr int W = FRAMEPEN_WHITE, S = FRAMEPEN_SHADOW, B = FRAMEPEN_BLACK;

// The window size counts only for the list box painter, so other callers may leave it at 0.
std::vector<Line> Frame(int kind, int cw, int ch, int ww = 0, int wh = 0)
{
    FRAME f;
    MAKEFRAME(&f, kind, cw, ch, ww, wh);
    std::vector<Line> out;
    for (int i = 0; i < f.nLines; i++) {
        Line l{f.line[i].nPen, {}};
        for (int j = 0; j < f.line[i].nPoints; j++)
            l.pts.push_back({f.line[i].pt[j].x, f.line[i].pt[j].y});
        out.push_back(l);
    }
    return out;
}

std::string Show(const std::vector<Line>& lines)
{
    std::string s;
    for (const auto& l : lines) {
        // The pen number is the index into this text, so the white, shadow and black pens have to
        // be 0, 1 and 2.
        s += "WSB"[l.pen];
        for (auto [x, y] : l.pts)
            s += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        s += "\n";
    }
    return s;
}

// Rasterises axis-parallel polylines the way MoveTo/LineTo do (start covered, end not), later
// lines over earlier ones; returns pixel -> pen, and counts how often each pixel was drawn.
std::map<std::pair<int, int>, int> Rasterise(const std::vector<Line>& lines,
                                             std::map<std::pair<int, int>, int>* hits = nullptr)
{
    std::map<std::pair<int, int>, int> px;
    for (const auto& l : lines)
        for (size_t i = 1; i < l.pts.size(); i++) {
            auto [x, y] = l.pts[i - 1];
            auto [x1, y1] = l.pts[i];
            // The loop below stops only on hitting the end point exactly, which a straight edge
            // ensures.
            EXPECT_TRUE(x == x1 || y == y1) << "frames are made of straight edges";
            // Each difference of comparisons is -1, 0 or 1: from (29,0) to (29,19) the step is
            // (0,1).
            int dx = (x1 > x) - (x1 < x), dy = (y1 > y) - (y1 < y);
            // The end point is left out, but the next segment starts on it, so inner corners are
            // drawn once and only the polyline's last point stays open. (0,2) (0,0) (3,0) covers
            // five pixels and leaves (3,0) to another line.
            for (; x != x1 || y != y1; x += dx, y += dy) {
                px[{x, y}] = l.pen;
                if (hits)
                    (*hits)[{x, y}]++;
            }
        }
    return px;
}

TEST(FrameGeometry, PaintersForClient30x20)
{
    struct Case {
        int frame;
        std::vector<Line> want;
    } cases[] = {
        {FRAME_SUNKEN,
         {{S, {{0, 19}, {0, 0}, {29, 0}}},
          {S, {{-1, 20}, {-1, -1}, {30, -1}}},
          {W, {{29, 0}, {29, 19}, {0, 19}}},
          {W, {{30, -1}, {30, 20}, {-1, 20}}}}},
        {FRAME_OUTERSUNKEN,
         {{S, {{-1, 20}, {-1, -1}, {30, -1}}},
          {S, {{-2, 21}, {-2, -2}, {31, -2}}},
          {W, {{30, -1}, {30, 20}, {-1, 20}}},
          {W, {{31, -2}, {31, 21}, {-2, 21}}}}},
        {FRAME_RAISEDEDGE, {{W, {{0, 19}, {0, 0}, {29, 0}}}, {S, {{29, 0}, {29, 19}, {0, 19}}}}},
        {FRAME_SUNKENEDGE, {{S, {{0, 19}, {0, 0}, {29, 0}}}, {W, {{29, 0}, {29, 19}, {0, 19}}}}},
        {FRAME_NONE, {}},
    };
    // The 99 x 99 window matches no client size here, so a painter that wrongly used it would give
    // other coordinates. Comparing text also fixes the order of lines and points.
    for (const auto& c : cases)
        EXPECT_EQ(Show(Frame(c.frame, 30, 20, 99, 99)), Show(c.want)) << "painter " << c.frame;
}

TEST(FrameGeometry, ListBoxOuterRingFollowsWindowSize)
{
    struct Case {
        // ob is the outer ring's bottom row, and orr + 1 its right column. The numbers fit this
        // rule: ob is wh - 1 if wh is ch + 2, else wh - 2; orr is ww - 2 if ww is cw + 2, else ww
        // - 1. So 118 wide gives 117, and 53 high gives 51.
        int cw, ch, ww, wh, ob, orr;
    } cases[] = {
        {100, 50, 102, 52, 51, 100},  // one-pixel border, no scroll bar
        {100, 50, 118, 52, 51, 117},  // with a vertical scroll bar
        {100, 50, 102, 53, 51, 100},  // taller window: bottom moves in
        {100, 50, 101, 51, 49, 100},  // neither exactly two larger
    };
    for (const auto& c : cases) {
        std::vector<Line> want = {
            {B, {{c.cw, -1}, {c.cw, c.ch}}},
            {S, {{-1, c.ch}, {-1, -1}, {c.cw, -1}}},
            {S, {{-2, c.ob}, {-2, -2}, {c.orr + 1, -2}}},
            {W, {{c.cw, c.ch}, {-1, c.ch}}},
            {W, {{-1, c.ob}, {c.orr + 1, c.ob}, {c.orr + 1, -2}}},
            {W, {{c.orr, -1}, {c.orr, c.ob}}},
        };
        EXPECT_EQ(Show(Frame(FRAME_LISTBOX, c.cw, c.ch, c.ww, c.wh)), Show(want))
            << "window " << c.ww << "x" << c.wh;
    }
}

TEST(FrameGeometry, RaisedEdge4x3CoversEachEdgePixelOnce)
{
    std::map<std::pair<int, int>, int> hits;
    auto px = Rasterise(Frame(FRAME_RAISEDEDGE, 4, 3), &hits);
    std::map<std::pair<int, int>, int> want = {
        {{0, 0}, W}, {{1, 0}, W}, {{2, 0}, W}, {{0, 1}, W}, {{0, 2}, W},
        {{3, 0}, S}, {{3, 1}, S}, {{3, 2}, S}, {{2, 2}, S}, {{1, 2}, S},
    };
    // Comparing whole maps also proves that the inner pixels (1,1) and (2,1) stay undrawn.
    EXPECT_EQ(px, want);
    // A pixel drawn twice would not show in px, where the later line simply replaces the earlier.
    for (auto [p, n] : hits)
        EXPECT_EQ(n, 1) << "pixel " << p.first << "," << p.second;
}

TEST(FrameGeometry, SunkenFrameRingsAreClosedAndShadowedTopLeft)
{
    // Both rings are complete rectangles: shadow on top and left, white on bottom and right;
    // the top-right corner is white, the bottom-left one shadow.
    auto px = Rasterise(Frame(FRAME_SUNKEN, 6, 5));
    // Asks count first because px[...] would insert an undrawn pixel and spoil the size check at
    // the end. -1 stands for undrawn.
    auto at = [&](int x, int y) { return px.count({x, y}) ? px[{x, y}] : -1; };
    for (int ring = 0; ring < 2; ring++) {
        // For the 6 x 5 client, ring 0 runs from (0,0) to (5,4) and ring 1 from (-1,-1) to (6,5).
        int l = -ring, t = -ring, r = 5 + ring, b = 4 + ring;
        for (int x = l; x <= r; x++) {
            EXPECT_EQ(at(x, t), x == r ? W : S) << "top " << x;
            EXPECT_EQ(at(x, b), x == l ? S : W) << "bottom " << x;
        }
        for (int y = t; y <= b; y++) {
            EXPECT_EQ(at(l, y), S) << "left " << y;
            EXPECT_EQ(at(r, y), W) << "right " << y;
        }
    }
    // A ring of w x h has 2(w + h) - 4 pixels: 18 for 6 x 5 and 26 for 8 x 7. The sum shows that
    // nothing else is drawn.
    EXPECT_EQ(px.size(), 18u + 26u);
}

TEST(FrameChoice, ByKindClassAndStyle)
{
    struct Case {
        int kind;
        BOOL listbox;
        LONG style;
        int frame;
        // TRUE when the frame belongs on the dialog itself and not on the control.
        BOOL dialog;
    } cases[] = {
        {CTLCOLOR_MSGBOX, FALSE, 0, FRAME_RAISEDEDGE, TRUE},
        {CTLCOLOR_EDIT, FALSE, 0x50810080, FRAME_SUNKEN, FALSE},
        {CTLCOLOR_LISTBOX, TRUE, 0x50A10003, FRAME_LISTBOX, FALSE},  // style bits ignored for list boxes
        {CTLCOLOR_LISTBOX, FALSE, 0x50210001, FRAME_NONE, FALSE},     // simple combo box
        {CTLCOLOR_LISTBOX, FALSE, 0x50210002, FRAME_OUTERSUNKEN, FALSE},
        {CTLCOLOR_LISTBOX, FALSE, 0x50210003, FRAME_RAISEDEDGE, FALSE},  // drop-down list
        {CTLCOLOR_LISTBOX, FALSE, 0x50210000, FRAME_RAISEDEDGE, FALSE},
        {CTLCOLOR_BTN, FALSE, 0x0000000B, FRAME_NONE, FALSE},  // owner-drawn button
        {CTLCOLOR_BTN, FALSE, 0x00000007, FRAME_NONE, FALSE},  // group box
        {CTLCOLOR_DLG, FALSE, 0, FRAME_RAISEDEDGE, TRUE},
        {CTLCOLOR_SCROLLBAR, FALSE, 0, FRAME_NONE, FALSE},
        {CTLCOLOR_STATIC, FALSE, 0x50000007, FRAME_RAISEDEDGE, FALSE},
        {CTLCOLOR_STATIC, FALSE, 0x50000008, FRAME_SUNKENEDGE, FALSE},
        {CTLCOLOR_STATIC, FALSE, 0x50000017, FRAME_RAISEDEDGE, FALSE},  // only the low four bits count
        {CTLCOLOR_STATIC, FALSE, 0x50000009, FRAME_NONE, FALSE},        // white frame
        {CTLCOLOR_STATIC, FALSE, 0x50000000, FRAME_NONE, FALSE},        // plain text
        {7, FALSE, 0, FRAME_NONE, FALSE},
        {0xFFFF, FALSE, 0, FRAME_NONE, FALSE},
    };
    for (const auto& c : cases) {
        // 7 is neither TRUE nor FALSE, so the check below fails unless CHOOSEFRAME sets the flag,
        // even when it chooses no frame.
        BOOL dialog = 7;
        EXPECT_EQ(CHOOSEFRAME(c.kind, c.listbox, c.style, &dialog), c.frame)
            << "kind " << c.kind << " style " << std::hex << c.style;
        EXPECT_EQ(dialog, c.dialog) << "kind " << c.kind;
    }
}

TEST(FrameChoice, ListBoxClassIgnoresLetterCase)
{
    // One letter more or less must fail, so the whole name is compared and not just its beginning.
    struct Case {
        const char* cls;
        BOOL want;
    } cases[] = {
        {"listbox", TRUE}, {"ListBox", TRUE}, {"LISTBOX", TRUE}, {"combobox", FALSE},
        {"listbox2", FALSE}, {"listbo", FALSE}, {"", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ISLISTBOXCLASS(c.cls), c.want) << c.cls;
}

}  // namespace
