// Port values and the names documents get in a folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/print/spool/ports.h"
#include "tests/platform/print/printtest.h"

namespace {

using print::Destination;
using Kind = print::Destination::Kind;

// Runs literal inputs through the port parser, the document-name cleaner and the retry lookup, and
// compares the results with expected values. The first two tests call plain functions; the last
// needs the fixture, because its input is a WIN.INI written into a private Windows directory. The
// table loops stream the input into the failure message, so a failing row can be told apart.
TEST(PortValue, ParsesEveryKind) {
    // The "~" row expands against HOME, so it has to be fixed before any parsing.
    setenv("HOME", "/home/u", 1);
    struct Case {
        const char* value;
        Kind kind;
        const char* path;
        const char* queue;
    } cases[] = {
        {"dir:~/Printed", Kind::Dir, "/home/u/Printed", ""},
        {"DIR: /tmp/x ", Kind::Dir, "/tmp/x", ""},
        {"file:/tmp/out.ps", Kind::File, "/tmp/out.ps", ""},
        {"cups", Kind::Cups, "", ""},
        {"cups:Office", Kind::Cups, "", "Office"},
        {"", Kind::Ask, "", ""},
        {"  ", Kind::Ask, "", ""},
        {"dir:", Kind::None, "", ""},
        {"file:", Kind::None, "", ""},
        {"cupsy", Kind::None, "", ""},
        {"lpt", Kind::None, "", ""},
        {"~/x", Kind::None, "", ""},
    };
    for (const Case& c : cases) {
        Destination d = print::ParsePortValue(c.value);
        EXPECT_EQ(d.kind, c.kind) << c.value;
        // For Kind::None only the kind is checked; path and queue of a rejected value are left
        // open.
        if (d.kind == c.kind && c.kind != Kind::None) {
            EXPECT_EQ(d.path, c.path) << c.value;
            EXPECT_EQ(d.queue, c.queue) << c.value;
        }
    }
}

TEST(DocumentName, BecomesOneSafeFileName) {
    struct Case {
        const char* document;
        const char* base;
    } cases[] = {
        {"C:\\TEXT\\README.TXT", "README"},
        {"/home/u/notes.txt", "notes"},
        {"../../etc/passwd", "passwd"},
        {"..", "document"},
        {"", "document"},
        {".hidden", "hidden"},
        {"a\nb\tc.txt", "a_b_c"},
        {"dir\\..\\..\\x.txt", "x"},
        {"Grüße.txt", "Grüße"},
        {"archive.tar.gz", "archive.tar"},
    };
    for (const Case& c : cases) EXPECT_EQ(print::DocumentBaseName(c.document), c.base) << c.document;
    std::string longname(300, 'a');
    longname += "ü.txt";
    EXPECT_LE(print::DocumentBaseName(longname).size(), 200u);
    // 199 bytes plus the two of "ü" make 201, one over the limit of 200, so the result falls back
    // to 199 rather than ending in half a character.
    std::string cut(199, 'a');
    cut += "ü";  // a two-byte character across the limit is dropped whole
    EXPECT_EQ(print::DocumentBaseName(cut + "x"), std::string(199, 'a'));
}

}  // namespace

namespace printtest {
namespace {

// The last field of a printer's [PrinterPorts] value bounds how long a server may stay silent.
TEST_F(PrintTest, TransmissionRetryComesFromPrinterPorts) {
    SetPorts("", "[PrinterPorts]\n"
                 "Quick=PDF,LPT1:,15,2\n"
                 "Spaced=PDF,LPT1:,15, 7 \n"
                 "Zero=PDF,LPT1:,15,0\n"
                 "Short=PDF,LPT1:,15\n"
                 "Word=PDF,LPT1:,15,soon\n"
                 "Huge=PDF,LPT1:,15,9999999999\n");
    // Names match in any case and blanks around the number are ignored. Zero is raised to 1, while
    // a missing, non-numeric or oversized field, like an unknown device, gives 45.
    struct Case {
        const char* device;
        int seconds;
    } cases[] = {{"Quick", 2}, {"quick", 2}, {"Spaced", 7}, {"Zero", 1},  {"Short", 45},
                 {"Word", 45}, {"Huge", 45}, {"Absent", 45}, {"", 45}};
    for (const Case& c : cases) EXPECT_EQ(print::TransmissionRetrySeconds(c.device), c.seconds) << c.device;
}

}  // namespace
}  // namespace printtest
