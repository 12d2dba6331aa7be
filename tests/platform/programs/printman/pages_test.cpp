// What the View window reads before it draws: a PostScript document's header comments, the picture
// Ghostscript writes back, and where a page stands in the window.
#include <gtest/gtest.h>

#include <string>

#include "platform/programs/printman/pages.h"

namespace {

using printman::DscHeader;

TEST(DscHeader, PagesAndSizeFromTheHeaderCommentsOnly) {
    struct Case {
        const char* what;
        std::string text;
        int pages;  // 0: refused
        double width, height;
    };
    const std::string start = "%!PS-Adobe-3.0\n%%Title: a\n";
    const Case cases[] = {
        {"as the driver writes it", start + "%%Pages: 3\n%%BoundingBox: 0 0 596 842\n%%EndComments\n", 3, 596, 842},
        {"the finer box wins, before or after", start + "%%HiResBoundingBox: 0 0 595.2 841.68\n%%Pages: 2\n"
                                                        "%%BoundingBox: 0 0 596 842\n%%EndComments\n", 2, 595.2, 841.68},
        {"lines ended by CR LF", "%!PS-Adobe-3.0\r\n%%Pages: 1\r\n%%BoundingBox: 0 0 612 792\r\n", 1, 612, 792},
        {"the count at the end cannot be read here", start + "%%Pages: (atend)\n%%BoundingBox: 0 0 596 842\n", 0, 0, 0},
        {"no box", start + "%%Pages: 3\n%%EndComments\n", 0, 0, 0},
        {"a box of no size", start + "%%Pages: 3\n%%BoundingBox: 0 0 0 842\n", 0, 0, 0},
        {"comments after the end of the header", start + "%%EndComments\n%%Pages: 3\n%%BoundingBox: 0 0 596 842\n", 0, 0, 0},
        {"comments after the first line that is none", start + "/x 1 def\n%%Pages: 3\n%%BoundingBox: 0 0 596 842\n", 0, 0,
         0},
        {"a count beyond reason", start + "%%Pages: 1e12\n%%BoundingBox: 0 0 596 842\n", 0, 0, 0},
        {"a count that is no whole number", start + "%%Pages: 2.5\n%%BoundingBox: 0 0 596 842\n", 0, 0, 0},
        {"a box that is no numbers", start + "%%Pages: 1\n%%BoundingBox: 0 0 wide 842\n", 0, 0, 0},
        {"not PostScript", "%PDF-1.4\n%%Pages: 1\n%%BoundingBox: 0 0 596 842\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<DscHeader> h = printman::ReadDscHeader(c.text);
        if (!c.pages) {
            EXPECT_FALSE(h.has_value());
            continue;
        }
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->pages, c.pages);
        EXPECT_DOUBLE_EQ(h->width, c.width);
        EXPECT_DOUBLE_EQ(h->height, c.height);
    }
}

TEST(Ppm, ReadIntoBlueGreenRedAndRefusedWhenShort) {
    std::string two = "P6\n# written by gs\n2 1\n255\n";
    two += std::string("\x10\x20\x30\xff\x00\x80", 6);
    printman::PagePicture p;
    ASSERT_TRUE(printman::ReadPpm(two, &p));
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.bgrx, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0, 0x80, 0x00, 0xff, 0}));
    for (const std::string& bad : {two.substr(0, two.size() - 1), std::string("P6\n2 1\n65535\n") + std::string(12, 'x'),
                                   std::string("P5\n2 1\n255\nxx"), std::string("P6\n0 1\n255\n"), std::string("P6\n2")}) {
        printman::PagePicture q;
        EXPECT_FALSE(printman::ReadPpm(bad, &q)) << bad;
    }
}

TEST(FitPage, KeepsTheShapeCentredWithinTheMargin) {
    // A4 upright in a wide box: as high as the box allows less margin and frame, centred across
    RECT r = printman::FitPage(595, 842, 600, 400);
    EXPECT_EQ(r.bottom - r.top, 400 - 2 * 9);
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 595.0 / 842, 0.005);
    EXPECT_EQ(r.left, (600 - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, 9);
    // landscape in a tall box: as wide as allowed
    r = printman::FitPage(842, 595, 300, 900);
    EXPECT_EQ(r.right - r.left, 300 - 2 * 9);
    // no room, or no page
    for (RECT none : {printman::FitPage(595, 842, 18, 400), printman::FitPage(0, 842, 600, 400)})
        EXPECT_EQ(none.right - none.left, 0);
    // a huge window draws the page at most 4096 pixels a side, in its shape
    SIZE s = printman::RenderSize({0, 0, 6000, 8000});
    EXPECT_EQ(s.cy, 4096);
    EXPECT_EQ(s.cx, 3072);
}

}  // namespace
