// Printer fonts: the face list, the sizes, the metrics of realised fonts, the default font.
#include <strings.h>

#include <cstring>

#include "print/fonts.h"
#include "printtest.h"

namespace printtest {
namespace {

// Checks the fonts a PDF printer device offers, both as lists and as realised fonts. The fixture
// opens the device, EnumFonts passes each entry to Collect, and Collect stores copies in the
// Collected whose address travels through the LPARAM argument. Tests then compare these lists with
// each other, with the device's capabilities and with the metrics of fonts realised from them.
// Expected faces are the Liberation families and whatever fontconfig picks for Courier, so the
// results depend on the fonts installed.
struct Collected {
    std::vector<LOGFONT> fonts;
    std::vector<TEXTMETRIC> metrics;
    int stop_after = -1;
};

// Returns 0 to stop the enumeration once stop_after entries are stored, else 1. The size is at
// least 1 here, so the default of -1 never stops it.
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
        dev_ = drv_.Create("PDF Printer", "OUT:");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // dev_ without checking it.
        ASSERT_TRUE(dev_);
    }
    // Declared before dev_ so that it is destroyed after it: the device must go while its driver
    // is still there.
    Driver drv_{"PDF"};
    std::unique_ptr<gdi::Device> dev_;
};

TEST_F(FontTest, FacesComeOncePerFamilyInAStableOrder) {
    Collected a, b;
    dev_->EnumFonts(nullptr, Collect, reinterpret_cast<LPARAM>(&a));
    dev_->EnumFonts(nullptr, Collect, reinterpret_cast<LPARAM>(&b));
    ASSERT_GE(a.fonts.size(), 3u);
    ASSERT_EQ(a.fonts.size(), b.fonts.size());
    EXPECT_EQ(static_cast<int>(a.fonts.size()), dev_->GetCaps(NUMFONTS));
    bool mono = false;
    for (size_t i = 0; i < a.fonts.size(); ++i) {
        EXPECT_STREQ(a.fonts[i].lfFaceName, b.fonts[i].lfFaceName);
        if (i > 0) {
            // Strictly less, ignoring case, so this rules out duplicate families as well as a
            // wrong order.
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
    // EnumFonts hands back the callback's last result, here the 0 that stopped it at the second
    // face.
    EXPECT_EQ(dev_->EnumFonts(nullptr, Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.fonts.size(), 2u);
}

// Each reported size, asked for again, gives a font of that cell height and width.
TEST_F(FontTest, SizesAreDeviceUnitsThatRealiseBack) {
    Collected sizes;
    // The name is given in lower case on purpose: the lookup ignores case, and the entries carry
    // the proper spelling.
    dev_->EnumFonts("liberation serif", Collect, reinterpret_cast<LPARAM>(&sizes));
    ASSERT_GE(sizes.fonts.size(), 10u);
    int dpi = dev_->GetCaps(LOGPIXELSY);
    for (size_t i = 0; i < sizes.fonts.size(); ++i) {
        const LOGFONT& lf = sizes.fonts[i];
        EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
        if (i > 0) {
            // Sizes must rise strictly, with no height listed twice.
            EXPECT_GT(lf.lfHeight, sizes.fonts[i - 1].lfHeight);
        }
        auto f = dev_->RealizeFont(lf);
        EXPECT_EQ(f->Face(), "Liberation Serif");
        EXPECT_NEAR(f->Metrics().tmHeight, lf.lfHeight, 1);
        EXPECT_NEAR(f->Metrics().tmAveCharWidth, lf.lfWidth, 1);
    }
    // 10 points at 300 dpi: a cell of about 10 * 300 / 72 * 1.15.
    EXPECT_NEAR(sizes.fonts[2].lfHeight, 10.0 * dpi / 72 * 1.15, 3);
    Collected none;
    EXPECT_EQ(dev_->EnumFonts("No Such Face", Collect, reinterpret_cast<LPARAM>(&none)), 0);
    EXPECT_TRUE(none.fonts.empty());
}

TEST_F(FontTest, RequestAttributesShapeTheFont) {
    LOGFONT lf{};
    lf.lfHeight = 100;
    std::strcpy(lf.lfFaceName, "Liberation Mono");
    auto plain = dev_->RealizeFont(lf);
    EXPECT_EQ(plain->Metrics().tmHeight, 100);
    // In TEXTMETRIC the lowest bit is set for variable pitch, so 0 means fixed, unlike the pitch
    // value in LOGFONT.
    EXPECT_EQ(plain->Metrics().tmPitchAndFamily & 1, 0);  // fixed pitch
    EXPECT_EQ(plain->TextWidth("iiWW"), 4 * plain->TextWidth("i"));
    lf.lfHeight = -100;  // the em rather than the cell
    // Cell height less internal leading is the em, so about 100 is expected, and the limit of 102
    // leaves room for rounding.
    EXPECT_LT(dev_->RealizeFont(lf)->Metrics().tmHeight - dev_->RealizeFont(lf)->Metrics().tmInternalLeading, 102);
    lf.lfHeight = 100;
    // Asking for twice the natural average width must stretch the text to twice its length.
    lf.lfWidth = plain->Metrics().tmAveCharWidth * 2;
    auto wide = dev_->RealizeFont(lf);
    EXPECT_NEAR(wide->TextWidth("abcd"), 2 * plain->TextWidth("abcd"), 2);
    // Width 0 goes back to the face's natural proportions.
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    auto styled = dev_->RealizeFont(lf);
    EXPECT_EQ(styled->Metrics().tmWeight, FW_BOLD);
    EXPECT_EQ(styled->Metrics().tmItalic, 1);
    EXPECT_EQ(styled->Metrics().tmUnderlined, 1);
    EXPECT_EQ(styled->Metrics().tmStruckOut, 1);
    // A variable-pitch face reports it.
    std::strcpy(lf.lfFaceName, "Liberation Sans");
    EXPECT_EQ(dev_->RealizeFont(lf)->Metrics().tmPitchAndFamily & 1, 1);
}

TEST_F(FontTest, DefaultFontIsTenPointCourierOrItsInstalledMonospace) {
    auto f = dev_->DefaultFont();
    // Asks fontconfig on this machine for its scalable monospace match, so the test holds whether
    // or not Courier is installed.
    std::string expected = Shell("fc-match -f '%{family[0]}' 'Courier:spacing=mono:scalable=true'");
    EXPECT_EQ(f->Face(), expected);
    int dpi = dev_->GetCaps(LOGPIXELSY);
    const TEXTMETRIC& tm = f->Metrics();
    // Ten points at 300 dpi are 10 * 300 / 72, about 41.7 pixels of em.
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 10.0 * dpi / 72, 1.0);
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);
}

}  // namespace
}  // namespace printtest
