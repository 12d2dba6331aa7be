// A machine whose fonts are all Type 1 (this binary runs with a font configuration of only those):
// PDF gets them as outline fonts, PostScript names them as the printer's own; text reads back.
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

class Type1Faces : public PrintTest {};

TEST_F(Type1Faces, PrintWithTheirTextKept) {
    struct Case {
        const char* driver;
        const char* marker;
    } cases[] = {
        {"PDF", "/Subtype /Type3"},
        {"PSCRIPT", "%%IncludeResource: font Courier\n"},
    };
    std::vector<std::string> lines = ManyCharacters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        fs::path doc = PrintInFace(c.driver, "Nimbus Mono PS", lines);
        ASSERT_FALSE(doc.empty());
        EXPECT_NE(Shell("fc-match -f '%{fontformat}' 'Nimbus Mono PS'"), "CFF") << "the configuration was not used";
        std::string text = TextOf(doc);
        for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
        EXPECT_NE(ReadFile(doc).find(c.marker), std::string::npos);
    }
}

}  // namespace
}  // namespace printtest
