// Printer fonts: the face list, the sizes, the metrics of realised fonts, the default font.
#include <strings.h>

#include <cstring>

#include "platform/kernel/codepage.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

struct Collected {
    std::vector<LOGFONT> fonts;
    std::vector<TEXTMETRIC> metrics;
    int stop_after = -1;
};

int Collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
    auto* c = reinterpret_cast<Collected*>(data);
    c->fonts.push_back(*lf);
    c->metrics.push_back(*tm);
    EXPECT_EQ(type, DEVICE_FONTTYPE);
    return static_cast<int>(c->fonts.size()) == c->stop_after ? 0 : 1;
}

class FontTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        dc_ = Open("PDF", "PDF Printer", "OUT:");
        ASSERT_NE(dc_, 0);
    }
    // Selects a font made from lf and returns its metrics and face.
    TEXTMETRIC Realize(const LOGFONT& lf, std::string* face = nullptr) {
        HFONT f = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc_, f);
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        if (face) *face = Face(dc_);
        SelectObject(dc_, old);
        DeleteObject(f);
        return tm;
    }
    int Width(const LOGFONT& lf, const char* text) {
        HFONT f = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc_, f);
        int w = LOWORD(GetTextExtent(dc_, text, static_cast<int>(std::strlen(text))));
        SelectObject(dc_, old);
        DeleteObject(f);
        return w;
    }
    HDC dc_ = 0;
};

TEST_F(FontTest, FacesComeOncePerFamilyInAStableOrder) {
    Collected a, b;
    EnumFonts(dc_, nullptr, Collect, reinterpret_cast<LPARAM>(&a));
    EnumFonts(dc_, nullptr, Collect, reinterpret_cast<LPARAM>(&b));
    ASSERT_GE(a.fonts.size(), 3u);
    ASSERT_EQ(a.fonts.size(), b.fonts.size());
    EXPECT_EQ(static_cast<int>(a.fonts.size()), GetDeviceCaps(dc_, NUMFONTS));
    bool mono = false;
    for (size_t i = 0; i < a.fonts.size(); ++i) {
        EXPECT_STREQ(a.fonts[i].lfFaceName, b.fonts[i].lfFaceName);
        if (i > 0) {
            EXPECT_LT(strcasecmp(a.fonts[i - 1].lfFaceName, a.fonts[i].lfFaceName), 0);
        }
        if (std::string(a.fonts[i].lfFaceName) == "Liberation Mono") {
            mono = true;
            EXPECT_EQ(a.fonts[i].lfPitchAndFamily & 0x0F, FIXED_PITCH);
            EXPECT_EQ(a.fonts[i].lfPitchAndFamily & 0xF0, FF_MODERN);
        }
    }
    EXPECT_TRUE(mono);
    Collected stopped;
    stopped.stop_after = 2;
    EXPECT_EQ(EnumFonts(dc_, nullptr, Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.fonts.size(), 2u);
}

// Each reported size, asked for again, gives a font of that cell height and width.
TEST_F(FontTest, SizesAreDeviceUnitsThatRealiseBack) {
    Collected sizes;
    EnumFonts(dc_, "liberation serif", Collect, reinterpret_cast<LPARAM>(&sizes));
    ASSERT_GE(sizes.fonts.size(), 10u);
    int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
    for (size_t i = 0; i < sizes.fonts.size(); ++i) {
        const LOGFONT& lf = sizes.fonts[i];
        EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
        if (i > 0) {
            EXPECT_GT(lf.lfHeight, sizes.fonts[i - 1].lfHeight);
        }
        std::string face;
        TEXTMETRIC tm = Realize(lf, &face);
        EXPECT_EQ(face, "Liberation Serif");
        EXPECT_NEAR(tm.tmHeight, lf.lfHeight, 1);
        EXPECT_NEAR(tm.tmAveCharWidth, lf.lfWidth, 1);
        EXPECT_EQ(tm.tmHeight, sizes.metrics[i].tmHeight);
    }
    // 10 points at 300 dpi: a cell of about 10 * 300 / 72 * 1.15.
    EXPECT_NEAR(sizes.fonts[2].lfHeight, 10.0 * dpi / 72 * 1.15, 3);
    Collected none;
    EXPECT_EQ(EnumFonts(dc_, "No Such Face", Collect, reinterpret_cast<LPARAM>(&none)), 0);
    EXPECT_TRUE(none.fonts.empty());
}

TEST_F(FontTest, RequestAttributesShapeTheFont) {
    LOGFONT lf{};
    lf.lfHeight = 100;
    std::strcpy(lf.lfFaceName, "Liberation Mono");
    TEXTMETRIC plain = Realize(lf);
    EXPECT_EQ(plain.tmHeight, 100);
    EXPECT_EQ(plain.tmPitchAndFamily & 1, 0);  // fixed pitch
    EXPECT_EQ(Width(lf, "iiWW"), 4 * Width(lf, "i"));
    lf.lfHeight = -100;  // the em rather than the cell
    TEXTMETRIC em = Realize(lf);
    EXPECT_NEAR(em.tmHeight - em.tmInternalLeading, 100, 1);
    lf.lfHeight = 100;
    int narrow = Width(lf, "abcd");
    lf.lfWidth = plain.tmAveCharWidth * 2;
    EXPECT_NEAR(Width(lf, "abcd"), 2 * narrow, 2);
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    TEXTMETRIC styled = Realize(lf);
    EXPECT_EQ(styled.tmWeight, FW_BOLD);
    EXPECT_EQ(styled.tmItalic, 1);
    EXPECT_EQ(styled.tmUnderlined, 1);
    EXPECT_EQ(styled.tmStruckOut, 1);
    // A variable-pitch face reports it.
    std::strcpy(lf.lfFaceName, "Liberation Sans");
    EXPECT_EQ(Realize(lf).tmPitchAndFamily & 1, 1);
}

// Characters beyond ASCII are measured from the face when first met and remembered after: the
// first and later measures agree, whatever block of characters they come from.
TEST_F(FontTest, WidthsBeyondAsciiAgreeFirstAndLater) {
    LOGFONT lf{};
    lf.lfHeight = 200;
    std::strcpy(lf.lfFaceName, "Liberation Sans");
    struct Case {
        const char* one;  // one character, UTF-8
        int min_width;    // in font heights of 200 device units
    } cases[] = {
        {"\xC3\xA9", 80},       // e acute
        {"\xCE\xA9", 110},      // capital omega
        {"\xD0\x96", 140},      // capital zhe
        {"\xE2\x82\xAC", 80},  // euro sign
        {"\xE2\x80\x94", 150}, // em dash
    };
    std::string all;
    int sum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one);
        int first = Width(lf, c.one);
        EXPECT_GE(first, c.min_width);
        EXPECT_EQ(Width(lf, c.one), first);
        std::string twice = std::string(c.one) + c.one;
        EXPECT_NEAR(Width(lf, twice.c_str()), 2 * first, 1);
        all += c.one;
        sum += first;
    }
    int n = static_cast<int>(std::size(cases));
    EXPECT_NEAR(Width(lf, all.c_str()), sum, n);
    // Mixed with ASCII, and past the remembered range (a character the face lacks still has a width).
    std::string mixed = "a" + all + "\xE4\xB8\xAD" + "z";
    EXPECT_NEAR(Width(lf, mixed.c_str()), Width(lf, "a") + sum + Width(lf, "\xE4\xB8\xAD") + Width(lf, "z"), n + 3);
}

TEST_F(FontTest, BytesThatStartNoCharacterMeasureAsSingleByteCharacters) {
    // A byte that starts no valid sequence is its Windows-1252 character: each text is measured
    // as the valid text of the same characters.
    LOGFONT lf{};
    lf.lfHeight = 200;
    std::strcpy(lf.lfFaceName, "Liberation Sans");
    struct Case {
        const char* bytes;
        const char* same;
    } cases[] = {
        {"\xC3", "\xC3\x83"},                      // a lead byte at the end
        {"\xC3" "a", "\xC3\x83" "a"},                // followed by ASCII
        {"\xC3\xC3\xA9", "\xC3\x83\xC3\xA9"},        // followed by a character of its own
        {"\xC2\xA9\xC0\x80", "\xC2\xA9\xC3\x80\xE2\x82\xAC"},  // C0 never leads
        {"\xDF\xDF", "\xC3\x9F\xC3\x9F"},            // a row of them
        {"x\xE2\x82", "x\xC3\xA2\xE2\x80\x9A"},      // three bytes cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.same);
        EXPECT_EQ(Width(lf, c.bytes), Width(lf, c.same));
    }
    // In Windows-1252 every byte is a character, lead bytes of UTF-8 too.
    int as_utf8 = Width(lf, "\xC3\x83\xC2\xA9 \xC3\x9F");
    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    int as_1252 = Width(lf, "\xC3\xA9 \xDF");
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
    EXPECT_EQ(as_1252, as_utf8);
}

TEST_F(FontTest, FreshDcHasTenPointCourierOrItsInstalledMonospace) {
    std::string expected = Shell("fc-match -f '%{family[0]}' 'Courier:spacing=mono:scalable=true'");
    EXPECT_EQ(Face(dc_), expected);
    int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 10.0 * dpi / 72, 1.0);
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);
}

}  // namespace
}  // namespace printtest
