// Device strings, ports and kept driver settings of printer discovery.
#include <gtest/gtest.h>

#include <string>

#include "ostrel/printer/printer.h"

namespace {

// Taken before any test changes the records.
const FONTCHOICE startFont = fontChoice;
// KeptDevMode writes to the live record in this same process, so StartValues reads this copy.
const PRINTERINFO startPrinter = printerInfo;

// One string and the three parts expected from it. Rows with ok false leave the part pointers
// null, and the test does not look at them then.
struct SplitCase {
    const char* text;
    bool ok;
    const char* device;
    const char* driver;
    const char* port;
};

class SplitDevice : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDevice, Splits)
{
    const SplitCase& c = GetParam();
    char buf[151];
    // The device is read back from buf itself, so the split cuts the string in place and needs a
    // writable copy of the literal.
    lstrcpy(buf, c.text);
    LPSTR driver, port;
    // The double negation turns the BOOL into a bool that compares with ok. ASSERT ends the case
    // on a mismatch, because driver and port have no value of their own before a successful split.
    ASSERT_EQ(!!SPLITDEVICE(buf, &driver, &port), c.ok) << c.text;
    if (c.ok) {
        EXPECT_STREQ(buf, c.device);
        EXPECT_STREQ(driver, c.driver);
        EXPECT_STREQ(port, c.port);
    }
}

// Blanks after a comma are skipped, while those before a comma, at the very start or at the end
// belong to the part. Only the first two commas split, so "Name,DRV,LPT1:,15,45" leaves
// "LPT1:,15,45" as the port. An empty part, or a port of blanks alone, makes the split fail.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitDevice,
    ::testing::Values(SplitCase{"Office Laser,LASER,LPT1:", true, "Office Laser", "LASER", "LPT1:"},
                      SplitCase{"Office Laser, LASER,  LPT1:", true, "Office Laser", "LASER", "LPT1:"},
                      SplitCase{"Office Laser ,LASER,LPT1:", true, "Office Laser ", "LASER", "LPT1:"},
                      SplitCase{"  Lead,DRV ,LPT1: ", true, "  Lead", "DRV ", "LPT1: "},
                      SplitCase{"Name,DRV,LPT1:,15,45", true, "Name", "DRV", "LPT1:,15,45"},
                      SplitCase{"Drucker \xc3\xbc,PDF,out:", true, "Drucker \xc3\xbc", "PDF", "out:"},
                      SplitCase{"Name,DRV", false}, SplitCase{"Name,,LPT1:", false},
                      SplitCase{",DRV,LPT1:", false}, SplitCase{"Name,DRV,", false},
                      SplitCase{"Name,DRV,   ", false}, SplitCase{"", false}, SplitCase{"Name", false}));

TEST(PrinterPorts, FirstPortAfterTheDriver)
{
    // These values start with the driver, without a device name. Here the port ends at the next
    // comma, unlike in SPLITDEVICE: "DRV,LPT2:,15,45" gives "LPT2:". A comma with nothing after it
    // gives an empty port, and a value without a comma gives a null pointer.
    struct {
        const char* value;
        const char* port;  // nullptr: none
    } cases[] = {
        {"DRV,LPT2:,15,45", "LPT2:"},
        {"DRV, COM1:", "COM1:"},
        {"DRV,", ""},
        {"DRV", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        char buf[151];
        lstrcpy(buf, c.value);
        LPSTR port = SPLITPORTS(buf);
        if (c.port)
            EXPECT_STREQ(port, c.port) << c.value;
        else
            EXPECT_EQ(port, nullptr) << c.value;
    }
}

TEST(PrinterPorts, ActiveWhenThePortHasAColon)
{
    // The colon may stand anywhere, so neither a trailing ",15,45" nor the path after "dir:"
    // matters.
    EXPECT_TRUE(ISPORTACTIVE("LPT1:"));
    EXPECT_TRUE(ISPORTACTIVE("LPT1:,15,45"));
    EXPECT_TRUE(ISPORTACTIVE("dir:/tmp"));
    EXPECT_FALSE(ISPORTACTIVE("None"));
    EXPECT_FALSE(ISPORTACTIVE(""));
}

TEST(JoinDevice, PickedNameAndValueFit150Characters)
{
    // Room for 150 characters and the terminating zero.
    char out[151];
    ASSERT_TRUE(JOINDEVICE(out, "Name", "DRV,LPT1:"));
    EXPECT_STREQ(out, "Name,DRV,LPT1:");

    std::string name(140, 'n');
    EXPECT_TRUE(JOINDEVICE(out, name.c_str(), "DRV,LPT1:"));  // 140 + 1 + 9 = 150
    EXPECT_EQ(std::string(out).size(), 150u);
    EXPECT_FALSE(JOINDEVICE(out, name.c_str(), "DRV,LPT1:x"));  // 151 would be cut
}

TEST(KeptDevMode, DroppedForAnotherDeviceComparedExactly)
{
    // Case and full length both count: a kept name that is only the beginning of the device name
    // does not match, nor does an empty one.
    struct {
        const char* kept;
        const char* device;
        bool stays;
    } cases[] = {
        {"Office Laser", "Office Laser", true},
        {"Office Laser", "office laser", false},
        {"Office Laser", "Office Laser 2", false},
        {"", "Office Laser", false},
    };
    for (auto& c : cases) {
        printerInfo.hDevMode = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(DEVMODE));
        ASSERT_NE(printerInfo.hDevMode, 0);
        // The device name is the first field of DEVMODE, so writing a string at the start of the
        // block sets it.
        lstrcpy((LPSTR)LocalLock(printerInfo.hDevMode), c.kept);
        LocalUnlock(printerInfo.hDevMode);
        CHECKDEVMODE(c.device);
        EXPECT_EQ(printerInfo.hDevMode != 0, c.stays) << c.kept << " / " << c.device;
        // A block that stayed is still owned here. It is freed and the handle cleared so that the
        // next row starts afresh.
        if (printerInfo.hDevMode)
            LocalFree(printerInfo.hDevMode);
        printerInfo.hDevMode = 0;
    }
}

TEST(FontChoice, StartValues)
{
    EXPECT_EQ(startFont.nWeight, 400);
    EXPECT_EQ(startFont.bCharSet, 255);
    EXPECT_EQ(startFont.bNoFontChosen, 1);
    // The three fields that start with another value are cleared in a copy, which lets one
    // comparison with a zeroed record cover the rest.
    FONTCHOICE rest = startFont;
    rest.nWeight = 0;
    rest.bCharSet = 0;
    rest.bNoFontChosen = 0;
    const FONTCHOICE zero = {};
    EXPECT_EQ(memcmp(&rest, &zero, sizeof rest), 0);  // every other field 0 or empty
    EXPECT_EQ(startPrinter.bUseDefault, 1);
    EXPECT_EQ(startPrinter.hdcPrinter, 0);
}

}  // namespace
