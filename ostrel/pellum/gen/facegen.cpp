// Draws the library's bitmaps (the background pattern and the button faces) and writes them as
// 4-bit .bmp files: facegen OUTDIR.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The 16 standard colours, in colour-table order.
enum Colour : uint8_t {
    // The values double as indices into kPalette and as the 4-bit pixels of the file, so the names
    // and the table rows must stay in the same order.
    Black, DarkRed, DarkGreen, DarkYellow, DarkBlue, DarkMagenta, DarkCyan, DarkGrey,
    LightGrey, Red, Green, Yellow, Blue, Magenta, Cyan, White
};
constexpr uint8_t kPalette[16][3] = {  // r, g, b
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// One byte per pixel, a Colour, in rows from top to bottom. Set ignores a point outside the image,
// so drawing code may run over the edge.
struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_, uint8_t fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    void Set(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * w + x] = c;
    }
};

// Low byte first, as the .bmp format wants; Put32 keeps that order by writing its low half first.
void Put16(std::string& s, uint16_t v) { s.push_back(char(v)); s.push_back(char(v >> 8)); }
void Put32(std::string& s, uint32_t v) { Put16(s, uint16_t(v)); Put16(s, uint16_t(v >> 16)); }

// File header, 40-byte info header, 16-colour table, rows bottom-up padded to 4 bytes.
std::string Encode(const Image& im)
{
    // Rounds a row up to whole 32-bit units: 63 pixels are 252 bits, which take 8 units or 32
    // bytes; 8 pixels take exactly 4 bytes.
    int stride = ((im.w * 4 + 31) / 32) * 4;
    uint32_t bits = uint32_t(stride) * im.h;
    // The pixels start at byte 118, so a 63 by 39 face makes a file of 118 + 32 * 39 = 1366 bytes.
    uint32_t offset = 14 + 40 + 16 * 4;
    std::string s;
    s += "BM";
    Put32(s, offset + bits);
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, uint32_t(im.w));
    Put32(s, uint32_t(im.h));
    Put16(s, 1);
    Put16(s, 4);
    Put32(s, 0);  // BI_RGB
    Put32(s, bits);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    // Colour table entries are stored blue, green, red and a zero byte, the reverse of kPalette's
    // order.
    for (const auto& c : kPalette) {
        s.push_back(char(c[2]));
        s.push_back(char(c[1]));
        s.push_back(char(c[0]));
        s.push_back(0);
    }
    // A positive height in the header means the bottom row comes first, so the rows are walked
    // backwards.
    for (int y = im.h - 1; y >= 0; y--) {
        std::string row(size_t(stride), '\0');
        for (int x = 0; x < im.w; x++) {
            uint8_t v = im.px[size_t(y) * im.w + x];
            // Two pixels share a byte, the left one in the high half: colours 8 and 15 side by
            // side give 0x8F.
            row[size_t(x / 2)] = char(row[size_t(x / 2)] | (x % 2 ? v : v << 4));
        }
        s += row;
    }
    return s;
}

// ---- Lettering: a small bold pixel font, cap height 9, descenders 2 ----
struct Glyph {
    char ch;
    const char* rows[11];  // top to bottom; the baseline is under row 8
};
const Glyph kFont[] = {
    {'A', {"..##..", ".####.", "##..##", "##..##", "##..##", "######", "##..##", "##..##", "##..##", "", ""}},
    {'C', {".####", "##...", "##...", "##...", "##...", "##...", "##...", "##...", ".####", "", ""}},
    {'I', {"####", ".##.", ".##.", ".##.", ".##.", ".##.", ".##.", ".##.", "####", "", ""}},
    {'O', {".####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####.", "", ""}},
    {'a', {"", "", "", ".###.", "...##", ".####", "##.##", "##.##", ".####", "", ""}},
    {'b', {"##...", "##...", "##...", "####.", "##.##", "##.##", "##.##", "##.##", "####.", "", ""}},
    {'c', {"", "", "", ".###", "##..", "##..", "##..", "##..", ".###", "", ""}},
    {'e', {"", "", "", ".###.", "##.##", "#####", "##...", "##...", ".####", "", ""}},
    {'g', {"", "", "", ".####", "##.##", "##.##", "##.##", "##.##", ".####", "...##", ".###."}},
    {'k', {"##...", "##...", "##...", "##.##", "####.", "###..", "####.", "##.##", "##.##", "", ""}},
    {'l', {"##", "##", "##", "##", "##", "##", "##", "##", "##", "", ""}},
    {'n', {"", "", "", "####.", "##.##", "##.##", "##.##", "##.##", "##.##", "", ""}},
    {'o', {"", "", "", ".###.", "##.##", "##.##", "##.##", "##.##", ".###.", "", ""}},
    {'r', {"", "", "", "##.#", "###.", "##..", "##..", "##..", "##..", "", ""}},
    {'t', {"", ".##.", ".##.", "####", ".##.", ".##.", ".##.", ".##.", "..##", "", ""}},
};
constexpr int kTextRows = 11;
constexpr int kUnderlineRow = 10;

// Ends the whole program with status 1 for a character without a glyph, so a new caption may need
// new entries in kFont.
const Glyph& Find(char c)
{
    for (const auto& g : kFont)
        if (g.ch == c)
            return g;
    std::fprintf(stderr, "facegen: no glyph for '%c'\n", c);
    std::exit(1);
}

int GlyphWidth(const Glyph& g)
{
    size_t w = 0;
    for (const char* r : g.rows)
        w = std::max(w, std::strlen(r));
    return int(w);
}

// Counts one blank column between letters but none after the last: "Ok" is 6 + 1 + 5 = 12 pixels
// wide.
int TextWidth(const std::string& s)
{
    int w = 0;
    for (char c : s)
        w += GlyphWidth(Find(c)) + 1;
    return w - 1;
}

// A mask of the caption with its first letter underlined, at (x, y).
void DrawCaption(std::vector<std::vector<bool>>& mask, const std::string& s, int x, int y)
{
    int first = GlyphWidth(Find(s[0]));
    for (char c : s) {
        // The mask is indexed without a bounds check, so the caller must place the caption where
        // all 11 rows and its full width fit.
        const Glyph& g = Find(c);
        for (int r = 0; r < kTextRows; r++)
            for (int i = 0; g.rows[r][i]; i++)
                if (g.rows[r][i] == '#')
                    mask[size_t(y + r)][size_t(x + i)] = true;
        x += GlyphWidth(g) + 1;
    }
    // By now x has moved past the caption by its width and one gap; taking both off leads back to
    // the starting column, where the first letter stands.
    for (int i = 0; i < first; i++)
        mask[size_t(y + kUnderlineRow)][size_t(x - TextWidth(s) - 1 + i)] = true;
}

// ---- Symbols, 14 by 14, as colour layers drawn from strokes ----
constexpr int kSym = 14;
using Layer = std::vector<std::vector<uint8_t>>;  // 0 = empty, else colour + 1

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    double dx = bx - ax, dy = by - ay;
    // t is where the pixel projects onto the segment, 0 at a and 1 at b. Clamping it measures
    // pixels beyond an end to that end, which rounds the stroke's tips: from (13, 4) to the
    // segment (0, 0)-(10, 0), t falls from 1.3 to 1 and the distance is 5.
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A thick stroke through the points, a bright core with a darker rim.
void Stroke(Layer& l, const std::vector<std::pair<double, double>>& pts, double core, double rim,
            uint8_t coreColour, uint8_t rimColour)
{
    for (int y = 0; y < kSym; y++)
        for (int x = 0; x < kSym; x++) {
            // Distance from the pixel's centre to the nearest segment of the line; the large start
            // value means that fewer than two points draw nothing.
            double d = 1e9;
            for (size_t i = 1; i < pts.size(); i++)
                d = std::fmin(d, SegmentDistance(x + 0.5, y + 0.5, pts[i - 1].first, pts[i - 1].second,
                                                 pts[i].first, pts[i].second));
            // The core overwrites what is there, while the rim fills empty cells only, so a later
            // stroke's rim cannot darken an earlier core. Cells hold the colour plus 1 because
            // Black is 0, which here means empty.
            if (d <= core)
                l[size_t(y)][size_t(x)] = uint8_t(coreColour + 1);
            else if (d <= rim && !l[size_t(y)][size_t(x)])
                l[size_t(y)][size_t(x)] = uint8_t(rimColour + 1);
        }
}

Layer NewLayer() { return Layer(kSym, std::vector<uint8_t>(kSym, 0)); }

Layer CheckMark(double scale, double ox, double oy)
{
    Layer l = NewLayer();
    // Maps the 14 by 14 design grid to its scaled and shifted place. With scale 0.78 and offset
    // 4.4, 1.6 the point (2, 7.5) lands at about (5.96, 7.45). The stroke widths are scaled as
    // well, so the proportions hold.
    auto p = [&](double x, double y) { return std::make_pair(ox + x * scale, oy + y * scale); };
    Stroke(l, {p(2, 7.5), p(5.5, 11), p(12, 2.5)}, 1.3 * scale, 2.1 * scale, Green, DarkGreen);
    return l;
}

Layer DoubleCheck()
{
    Layer back = CheckMark(0.78, 4.4, 1.6);
    Layer front = CheckMark(0.78, -1.0, 1.6);
    // The left mark is laid over the right one, dark rim included, which keeps the two apart where
    // they overlap.
    for (int y = 0; y < kSym; y++)
        for (int x = 0; x < kSym; x++)
            if (front[size_t(y)][size_t(x)])
                back[size_t(y)][size_t(x)] = front[size_t(y)][size_t(x)];
    return back;
}

Layer Cross()
{
    Layer l = NewLayer();
    Stroke(l, {{2.5, 2.5}, {11.5, 11.5}}, 1.2, 2.0, Red, DarkRed);
    Layer m = NewLayer();
    Stroke(m, {{11.5, 2.5}, {2.5, 11.5}}, 1.2, 2.0, Red, DarkRed);
    // Where the strokes meet, the second one replaces a filled cell only with its bright core, so
    // its rim does not cut through the first.
    for (int y = 0; y < kSym; y++)
        for (int x = 0; x < kSym; x++)
            if (m[size_t(y)][size_t(x)] && (!l[size_t(y)][size_t(x)] || m[size_t(y)][size_t(x)] == Red + 1))
                l[size_t(y)][size_t(x)] = m[size_t(y)][size_t(x)];
    return l;
}

Layer StopSign()
{
    Layer l = NewLayer();
    for (int y = 0; y < kSym; y++)
        for (int x = 0; x < kSym; x++) {
            // An octagon: a square with its corners cut.
            int cx = std::min(x, kSym - 1 - x), cy = std::min(y, kSym - 1 - y);
            // cx and cy count cells from the nearest side, so a small sum means a corner: (0, 3)
            // is dropped, while (0, 4) and (1, 3) have the sum 4 and become the rim.
            if (cx + cy < 4)
                continue;
            bool rim = cx == 0 || cy == 0 || cx + cy == 4;
            l[size_t(y)][size_t(x)] = uint8_t((rim ? DarkRed : Red) + 1);
        }
    for (int x = 3; x <= 10; x++)
        for (int y = 6; y <= 7; y++)
            l[size_t(y)][size_t(x)] = White + 1;
    return l;
}

Layer BlueBox()
{
    Layer l = NewLayer();
    for (int y = 1; y <= 12; y++)
        for (int x = 1; x <= 12; x++) {
            bool rim = x == 1 || y == 1 || x == 12 || y == 12;
            // The highlight runs along the top and left just inside the rim; excluding the rim
            // keeps the outline dark where row or column 2 meets it.
            bool light = (x == 2 || y == 2) && !rim;
            l[size_t(y)][size_t(x)] = uint8_t((rim ? DarkBlue : light ? Cyan : Blue) + 1);
        }
    return l;
}

// ---- Faces ----
constexpr int kW = 63, kH = 39;
// The order counts: main multiplies the value by 100 to get the offsets 100, 200 and 300 that
// bmface.h names FACE_FOCUSED, FACE_PRESSED and FACE_DISABLED.
enum State { Normal, Focused, Pressed, Disabled };

// Paints in layers, later ones covering earlier: grey ground, black outline, border, then symbol
// and caption, and last the dotted focus rectangle. The caption goes through a mask first because
// the disabled face needs it twice, in two colours.
Image Face(const Layer& symbol, const std::string& caption, State state)
{
    Image im(kW, kH, LightGrey);
    for (int x = 0; x < kW; x++) {
        im.Set(x, 0, Black);
        im.Set(x, kH - 1, Black);
    }
    for (int y = 0; y < kH; y++) {
        im.Set(0, y, Black);
        im.Set(kW - 1, y, Black);
    }
    // Two-pixel border: raised (white top and left, dark grey bottom and right) or pressed
    // (dark grey top and left, no white).
    for (int k = 1; k <= 2; k++) {
        int r = kW - 1 - k, b = kH - 1 - k;
        if (state == Pressed) {
            for (int x = k; x <= r; x++)
                im.Set(x, k, DarkGrey);
            for (int y = k; y <= b; y++)
                im.Set(k, y, DarkGrey);
            continue;
        }
        // The white lines stop one pixel short of the right and bottom, leaving those two corners
        // to the dark grey edges.
        for (int x = k; x < r; x++)
            im.Set(x, k, White);
        for (int y = k; y < b; y++)
            im.Set(k, y, White);
        for (int x = k; x <= r; x++)
            im.Set(x, b, DarkGrey);
        for (int y = k; y <= b; y++)
            im.Set(r, y, DarkGrey);
    }

    // A pressed face moves its symbol, caption and focus rectangle two pixels right and down
    // together.
    int shift = state == Pressed ? 2 : 0;
    int symX = 5 + shift, symY = (kH - kSym) / 2 + shift;
    int tw = TextWidth(caption);
    int areaX = 21, areaW = kW - 4 - areaX;
    // Centres the caption in the 38 columns right of the symbol. "Ignore", 33 wide, starts at 21 +
    // 5 / 2 = 23, or at 25 when pressed, and then ends at column 57, inside the 63 columns of the
    // mask.
    int textX = areaX + (areaW - tw) / 2 + shift;
    int textY = (kH - kTextRows) / 2 + shift;

    std::vector<std::vector<bool>> text(kH, std::vector<bool>(kW, false));
    DrawCaption(text, caption, textX, textY);

    if (state == Disabled) {
        // Embossed in white and greys: a white copy one pixel down and right, dark grey on top.
        for (int y = 0; y < kSym; y++)
            for (int x = 0; x < kSym; x++)
                if (symbol[size_t(y)][size_t(x)])
                    im.Set(symX + x + 1, symY + y + 1, White);
        // Both white copies must be laid down before the dark grey ones, or they would cover parts
        // of the symbol and letters.
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                if (text[size_t(y)][size_t(x)])
                    im.Set(x + 1, y + 1, White);
        for (int y = 0; y < kSym; y++)
            for (int x = 0; x < kSym; x++)
                if (symbol[size_t(y)][size_t(x)])  // white details stay, so the symbol keeps its shape
                    im.Set(symX + x, symY + y, symbol[size_t(y)][size_t(x)] == White + 1 ? White : DarkGrey);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                if (text[size_t(y)][size_t(x)])
                    im.Set(x, y, DarkGrey);
        // Returning here leaves a disabled face without focus dots, in line with CHOOSEFACE, which
        // never combines the two states.
        return im;
    }
    // Taking 1 off turns a layer cell back into its colour.
    for (int y = 0; y < kSym; y++)
        for (int x = 0; x < kSym; x++)
            if (symbol[size_t(y)][size_t(x)])
                im.Set(symX + x, symY + y, uint8_t(symbol[size_t(y)][size_t(x)] - 1));
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            if (text[size_t(y)][size_t(x)])
                im.Set(x, y, Black);
    if (state == Focused || state == Pressed) {
        // The rectangle leaves one blank pixel around the caption. Drawing only where x + y is
        // even puts dots on every other pixel, and the sides share that one pattern at the
        // corners.
        int l = textX - 2, t = textY - 2, r = textX + tw + 1, b = textY + kTextRows + 1;
        for (int x = l; x <= r; x++)
            for (int y : {t, b})
                if ((x + y) % 2 == 0)
                    im.Set(x, y, Black);
        for (int y = t; y <= b; y++)
            for (int x : {l, r})
                if ((x + y) % 2 == 0)
                    im.Set(x, y, Black);
    }
    return im;
}

bool Write(const std::string& dir, const std::string& name, const Image& im)
{
    // Binary mode keeps bytes that happen to equal a newline from being translated on some
    // systems. The directory is not created: if it does not exist, the stream fails to open and
    // the result is false.
    std::ofstream out(dir + "/" + name, std::ios::binary);
    std::string data = Encode(im);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

}  // namespace

// Writes the pattern and then four faces for each of the five buttons. The exit status is 2 for
// wrong usage and 1 when a file could not be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: facegen OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;

    // The background pattern: light grey, white where row and column are both even.
    Image chk(8, 8, LightGrey);
    for (int y = 0; y < 8; y += 2)
        for (int x = 0; x < 8; x += 2)
            chk.Set(x, y, White);
    // Write stands before ok so that the short-circuit cannot skip it: after one failure the
    // remaining files are still attempted.
    ok = Write(dir, "chkbmp.bmp", chk) && ok;

    // The id is the button's control id, to which CHOOSEFACE adds the state's offset; 1, 2, 3 and
    // 5 are the Windows values of IDOK, IDCANCEL, IDABORT and IDIGNORE.
    struct Set {
        int id;
        Layer symbol;
        const char* caption;
    } sets[] = {
        {1, CheckMark(1, 0, 0), "Ok"},
        {2, Cross(), "Cancel"},
        {3, StopSign(), "Abort"},
        {5, BlueBox(), "Ignore"},
        {8, DoubleCheck(), "All"},
    };
    for (const auto& s : sets)
        for (State st : {Normal, Focused, Pressed, Disabled}) {
            // The pressed "Ignore" face, for example, is 5 + 100 * 2 = 205 and goes to
            // face205.bmp.
            int id = s.id + 100 * int(st);
            ok = Write(dir, "face" + std::to_string(id) + ".bmp", Face(s.symbol, s.caption, st)) && ok;
        }
    if (!ok) {
        std::fprintf(stderr, "facegen: cannot write to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
