// Margins in device units and the page geometry derived from the printer's measurements.
#include <gtest/gtest.h>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"

namespace {

// One conversion: szDecimal is set to the decimal string, text is the margin as typed, and
// expected is the result in device units at that dpi. For "2.05" at 300 dpi that is 2 * 300 + 5 *
// 300 / 100 = 615.
struct InchCase {
    const char* decimal;
    const char* text;
    int dpi;
    int expected;
};

class InchesToDevice : public ::testing::TestWithParam<InchCase> {};

TEST_P(InchesToDevice, Converts)
{
    const InchCase& c = GetParam();
    // The separator is global state that the conversion reads, so it has to be set before the
    // call, and it stays set for later tests.
    lstrcpy(pageFormat.szDecimal, c.decimal);
    EXPECT_EQ(INCHESTODEVICE(c.text, (int16_t)c.dpi), c.expected) << '"' << c.text << "\" at " << c.dpi;
}

// Fractions of a device unit are cut off, not rounded: .125 at 300 dpi is 37.5 and gives 37, and
// the long run of nines gives 299. Results above the 16-bit range stop at 32767, as 999 * 300
// does. Text that does not start with a number counts as 0, while trailing letters are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, InchesToDevice,
    ::testing::Values(
        InchCase{".", ".75", 300, 225}, InchCase{".", "1", 300, 300}, InchCase{".", "1.5", 300, 450},
        InchCase{".", "2.05", 300, 615}, InchCase{".", ".5", 300, 150}, InchCase{".", "1.", 300, 300},
        InchCase{".", "", 300, 0}, InchCase{".", "1.5.5", 300, 315}, InchCase{".", ".50", 300, 150},
        InchCase{".", "3.99", 300, 1197},
        // three or more fraction digits are a true decimal fraction
        InchCase{".", ".125", 300, 37}, InchCase{".", "1.0625", 600, 637},
        // a locale with a comma; a full stop is then no separator
        InchCase{",", ",75", 300, 225}, InchCase{",", "1,5", 300, 450}, InchCase{",", ".75", 300, 0},
        // no separator at all: whole inches only
        InchCase{"", "1.5", 300, 300},
        // wide intermediates, results kept within 16 bits
        InchCase{".", ".99", 600, 594}, InchCase{".", "999", 300, 32767},
        InchCase{".", "99999999999999999999999999999999999999.5", 300, 32767},
        InchCase{".", ".99999999999999999999999999999999999999999", 300, 299},
        InchCase{".", "x1", 300, 0}, InchCase{".", "2x", 300, 600}));

// A page of 8 by 10 inches at 300 dpi, with a device font 50 high and 25 wide. The numbers divide
// evenly, so expected values can be checked by hand.
PAGEMEASURE ExampleMeasure()
{
    PAGEMEASURE m = {};
    m.tm.tmHeight = 50;
    m.tm.tmExternalLeading = 0;
    m.tm.tmAveCharWidth = 25;
    m.tm.tmWeight = 700;
    m.tm.tmCharSet = 0;
    m.tm.tmPitchAndFamily = 0x31;
    m.tm.tmItalic = 1;
    m.nHorzRes = 2400;
    m.nVertRes = 3000;
    m.nLogPixelsX = 300;
    m.nLogPixelsY = 300;
    m.nBlankWidth = 25;
    return m;
}

// Sets the globals that COMPUTELAYOUT reads. They outlive a test, so each layout test calls this
// first and then changes only what it is about.
void StartFormat()
{
    lstrcpy(pageFormat.szDecimal, ".");
    lstrcpy(pageFormat.szLeft, ".75");
    lstrcpy(pageFormat.szRight, ".75");
    lstrcpy(pageFormat.szTop, "1");
    lstrcpy(pageFormat.szBottom, "1");
    pageFormat.nTabSize = 8;
    fontChoice.bNoFontChosen = 1;
    printerInfo.bUseDefault = 1;
}

TEST(ComputeLayout, WorkedExampleWithTheDeviceFont)
{
    StartFormat();
    PAGEMEASURE m = ExampleMeasure();
    COMPUTELAYOUT(&m);
    EXPECT_EQ(layout.nLeftMargin, 225);
    EXPECT_EQ(layout.nRightMargin, 225);
    EXPECT_EQ(layout.nTopMargin, 300);
    EXPECT_EQ(layout.nBottomMargin, 300);
    // 2400 / 25 = 96 characters across, less 225 / 25 = 9 blanks for each side margin, leaves 78.
    EXPECT_EQ(layout.nCharsPerLine, 78);
    EXPECT_EQ(layout.nLinesPerPage, 60);
    EXPECT_EQ(layout.nHalfInch, 150);
    // Eight characters of 25 units.
    EXPECT_EQ(layout.nTabStop, 200);
    EXPECT_EQ(layout.nLineHeight, 50);
    EXPECT_EQ(layout.nCharWidth, 25);
    // the device font's attributes become the ones in force, its weight always
    EXPECT_EQ(fontChoice.nWeight, 700);
    EXPECT_EQ(fontChoice.bPitchFamily, 0x31);
    EXPECT_EQ(fontChoice.bItalic, 1);
}

// 48 + 2 gives the same 50 as the example, so a height taken without the leading would show up as
// 48.
TEST(ComputeLayout, LineHeightOfTheDeviceFontIncludesExternalLeading)
{
    StartFormat();
    PAGEMEASURE m = ExampleMeasure();
    m.tm.tmHeight = 48;
    m.tm.tmExternalLeading = 2;
    COMPUTELAYOUT(&m);
    EXPECT_EQ(layout.nLineHeight, 50);
    EXPECT_EQ(layout.nExtLeading, 2);
}

TEST(ComputeLayout, ChosenFontMixesWithTheDeviceBlank)
{
    StartFormat();
    printerInfo.bUseDefault = 0;
    fontChoice.bNoFontChosen = 0;
    lstrcpy(fontChoice.szFaces[1], "Liberation Mono");
    fontChoice.bFaceCharSet[1] = 0;
    fontChoice.lFaceCount = 2;
    fontChoice.nSizeHeight[0] = 100;
    fontChoice.nSizeWidth[0] = 50;
    fontChoice.lSizeCount = 1;
    // Index 1 rather than 0, so that a layout ignoring lFace would not pick up this name.
    fontChoice.lFace = 1;
    fontChoice.lSize = 0;
    PAGEMEASURE m = ExampleMeasure();
    COMPUTELAYOUT(&m);
    // the page is divided by the chosen width, the margins subtracted in blanks of the device font
    EXPECT_EQ(layout.nCharsPerLine, 2400 / 50 - 9 - 9);
    EXPECT_EQ(layout.nLinesPerPage, 30);
    EXPECT_EQ(layout.nTabStop, 400);
    EXPECT_STREQ(fontChoice.szFace, "Liberation Mono");
    fontChoice.bNoFontChosen = 1;
    printerInfo.bUseDefault = 1;
}

TEST(ComputeLayout, ZeroWidthsAndHeightsGiveZeroInsteadOfDividing)
{
    StartFormat();
    PAGEMEASURE m = ExampleMeasure();
    // Both widths and the height are divisors in the layout, so zero in them has to be caught
    // before the division.
    m.nBlankWidth = 0;
    m.tm.tmAveCharWidth = 0;
    m.tm.tmHeight = 0;
    COMPUTELAYOUT(&m);
    EXPECT_EQ(layout.nLinesPerPage, 0);
    EXPECT_EQ(layout.nCharsPerLine, 0);
    EXPECT_FALSE(CANPRINT());
}

TEST(ComputeLayout, TabStopIsClampedTo16Bits)
{
    StartFormat();
    // 30000 * 25 = 750000 would not fit in 16 bits. The negative size further down stays within
    // range and is kept as -3 * 25 = -75.
    pageFormat.nTabSize = 30000;
    PAGEMEASURE m = ExampleMeasure();
    COMPUTELAYOUT(&m);
    EXPECT_EQ(layout.nTabStop, 32767);
    pageFormat.nTabSize = -3;
    COMPUTELAYOUT(&m);
    EXPECT_EQ(layout.nTabStop, -75);
    pageFormat.nTabSize = 8;
}

TEST(SetupPage, WithoutAPrinterTheLayoutIsEmpty)
{
    StartFormat();
    PAGEMEASURE m = ExampleMeasure();
    // Fills the layout first, so the zeros expected below show that SETUPPAGE(0) cleared it.
    COMPUTELAYOUT(&m);
    SETUPPAGE(0);
    EXPECT_EQ(layout.nLinesPerPage, 0);
    EXPECT_EQ(layout.nLineHeight, 0);
    EXPECT_EQ(layout.hPrinterFont, 0);
    EXPECT_FALSE(CANPRINT());
}

}  // namespace
