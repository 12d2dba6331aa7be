// Printer discovery against a real profile and the layer's real printer drivers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"
#include "tests/ostrel/recorder.h"

namespace {

// Each test works on its own copy of this profile, with OUT replaced by an output directory. The
// device line names the default printer, and [devices] lists the printers that can be picked.
// Offline and Nowhere both have a port without a colon, but only Offline has a second entry under
// [PrinterPorts]. Broken names a driver and no port.
const char* kProfile =
    "[windows]\n"
    "device=Test Record,RECORD,REC:\n"
    "[devices]\n"
    "Test Record=RECORD,REC:\n"
    "Offline=RECORD,None\n"
    "Nowhere=RECORD,None\n"
    "Text=TTY,TXT:\n"
    "Image=PNGPRN,IMG:\n"
    "Portable=PDF,PDF:\n"
    "Broken=RECORD\n"
    "[PrinterPorts]\n"
    "Offline=RECORD,LPT2:,15,45\n"
    "[ports]\n"
    "REC:=dir:OUT\n"
    "LPT2:=dir:OUT\n"
    "TXT:=dir:OUT\n"
    "IMG:=dir:OUT\n"
    "PDF:=dir:OUT\n"
    "[intl]\n"
    "sDecimal=,\n";

// The dialog only supplies the fields. They are filled by GETPRINTERDC, not by a dialog procedure,
// so this one does no more than accept the initialisation.
BOOL PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Builds a profile directory and a dialog for each test, then runs discovery through GETPRINTERDC.
// Results are read from three places: the global printerInfo, the dialog fields and the recorder's
// messages. As printerInfo outlives a test, TearDown releases its device context and settings
// block and clears both handles.
class PrinterDC : public ::testing::Test {
protected:
    std::filesystem::path dir;
    HWND hDlg = 0;

    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be an array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/ostrel-printerdc-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string profile = kProfile;
        for (size_t at; (at = profile.find("OUT")) != std::string::npos;)
            profile.replace(at, 3, (dir / "out").string());
        std::filesystem::create_directory(dir / "out");
        // The unnamed stream is closed at the end of this statement, so the profile is complete on
        // disk before anything reads it.
        std::ofstream(dir / "WIN.INI") << profile;
        setenv("WINDIR", dir.c_str(), 1);
        setenv("WIN_DISPLAY", "headless", 1);
        // Without OST_BIN_DIR the driver directory stays as the environment has it.
        if (const char* bin = getenv("OST_BIN_DIR"))
            setenv("WIN_SYSTEM_DIR", bin, 1);
        unsetenv("OST_RECORD_SCRIPT");
        // Also empties the message list, which several tests expect to hold only their own
        // messages.
        recorder.Install();
        hDlg = CreateDialog(0, "PrintFile", 0, PlainDialog);
        ASSERT_NE(hDlg, 0);
        // Discovery clears this flag, so it has to be set again for each test.
        printerInfo.bUseDefault = 1;
    }

    void TearDown() override
    {
        if (printerInfo.hdcPrinter)
            DeleteDC(printerInfo.hdcPrinter);
        printerInfo.hdcPrinter = 0;
        if (printerInfo.hDevMode)
            LocalFree(printerInfo.hDevMode);
        printerInfo.hDevMode = 0;
        DestroyWindow(hDlg);
        std::filesystem::remove_all(dir);
    }

    // Runs discovery for a printer by name. The default flag must be 0, or the default printer
    // would be taken instead of szChosen. The result is kept in printerInfo, where TearDown finds
    // it, and is 0 on failure.
    HDC Pick(const char* name)
    {
        lstrcpy(printerInfo.szChosen, name);
        printerInfo.bUseDefault = 0;
        printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
        return printerInfo.hdcPrinter;
    }

    std::string Field(int id)
    {
        char buf[256] = {};
        GetDlgItemText(hDlg, id, buf, sizeof buf);
        return buf;
    }
};

TEST_F(PrinterDC, DefaultPrinterIsShownAndOpened)
{
    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    ASSERT_NE(printerInfo.hdcPrinter, 0);
    // The flag is used up by the call, so the next one goes by szChosen.
    EXPECT_EQ(printerInfo.bUseDefault, 0);
    EXPECT_STREQ(printerInfo.szDevice, "Test Record");
    EXPECT_STREQ(printerInfo.pszDriver, "RECORD");
    EXPECT_STREQ(printerInfo.pszPort, "REC:");
    EXPECT_EQ(Field(IDC_DEVICE), "Test Record");
    EXPECT_EQ(Field(IDC_DRIVER), "RECORD");
    EXPECT_EQ(Field(IDC_STATUS), "Active");
    EXPECT_EQ(Field(IDC_PORT), "REC:");
    EXPECT_EQ(Field(IDC_LEVEL), std::to_string(printerInfo.nLevel));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(PrinterDC, DriverLevelsFromTheDriversExports)
{
    // The three printers use different drivers, and each is expected at another level, both in the
    // record and in the dialog.
    struct {
        const char* printer;
        int level;
    } cases[] = {{"Portable", 3}, {"Text", 2}, {"Image", 1}};
    for (auto& c : cases) {
        ASSERT_NE(Pick(c.printer), 0) << c.printer;
        EXPECT_EQ(printerInfo.nLevel, c.level) << c.printer;
        EXPECT_EQ(Field(IDC_LEVEL), std::to_string(c.level));
    }
}

TEST_F(PrinterDC, InactivePortComesFromPrinterPorts)
{
    // The [devices] port is "None", which has no colon, so the printer counts as inactive. Its
    // port is then taken from "RECORD,LPT2:,15,45" under [PrinterPorts].
    ASSERT_NE(Pick("Offline"), 0);
    EXPECT_EQ(Field(IDC_STATUS), "Inactive");
    EXPECT_STREQ(printerInfo.pszPort, "LPT2:");
    EXPECT_STREQ(printerInfo.pszPortsPort, "LPT2:");
    EXPECT_EQ(Field(IDC_PORT), "LPT2:");

    // There is no second entry to fall back on, so the port ends up empty instead of "None" or the
    // LPT2: of the printer before.
    Pick("Nowhere");
    EXPECT_EQ(Field(IDC_STATUS), "Inactive");
    EXPECT_STREQ(printerInfo.pszPort, "");
    EXPECT_EQ(Field(IDC_PORT), "");
}

TEST_F(PrinterDC, BadEntriesFailWithoutAMessage)
{
    // A successful pick comes first, so the empty name and level 0 below show that a failure
    // clears what the last printer left.
    ASSERT_NE(Pick("Test Record"), 0);
    for (const char* name : {"Broken", "Not There"}) {
        EXPECT_EQ(Pick(name), 0) << name;
        EXPECT_STREQ(printerInfo.szDevice, "");
        EXPECT_EQ(printerInfo.nLevel, 0);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(PrinterDC, DefaultFlagWinsOnceOverThePickedName)
{
    // The picked name survives the first call, which goes to the default printer. The second call
    // finds the flag cleared and uses the name.
    lstrcpy(printerInfo.szChosen, "Portable");
    printerInfo.bUseDefault = 1;
    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    EXPECT_STREQ(printerInfo.szDevice, "Test Record");
    printerInfo.hdcPrinter = GETPRINTERDC(hDlg);
    EXPECT_STREQ(printerInfo.szDevice, "Portable");
}

TEST_F(PrinterDC, NoDeviceContextIsReportedWithTheDriverName)
{
    // Makes the driver refuse a device context although the profile entry is good. Unlike a bad
    // entry, this is reported, and the device field still shows the printer while the level goes
    // to 0.
    setenv("OST_RECORD_SCRIPT", "createdc=fail", 1);
    EXPECT_EQ(Pick("Test Record"), 0);
    unsetenv("OST_RECORD_SCRIPT");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].number, 3068u);
    EXPECT_EQ(recorder.messages[0].argument, "RECORD");
    EXPECT_EQ(printerInfo.nLevel, 0);
    EXPECT_EQ(Field(IDC_DEVICE), "Test Record");
}

TEST_F(PrinterDC, KeptSettingsFollowOnlyTheirOwnDevice)
{
    ASSERT_NE(Pick("Portable"), 0);
    // Stands in for settings from an earlier driver setup. The name at its start ties the block to
    // Portable, so picking Portable again keeps it and picking Text drops it.
    printerInfo.hDevMode = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(DEVMODE));
    lstrcpy((LPSTR)LocalLock(printerInfo.hDevMode), "Portable");
    LocalUnlock(printerInfo.hDevMode);
    ASSERT_NE(Pick("Portable"), 0);
    EXPECT_NE(printerInfo.hDevMode, 0);
    ASSERT_NE(Pick("Text"), 0);
    EXPECT_EQ(printerInfo.hDevMode, 0);
}

TEST_F(PrinterDC, LocaleSeparatorGoesIntoTheMargins)
{
    lstrcpy(pageFormat.szLeft, ".75");
    lstrcpy(pageFormat.szTop, "1");
    READINTL();
    EXPECT_STREQ(pageFormat.szDecimal, ",");
    EXPECT_STREQ(pageFormat.szLeft, ",75");
    EXPECT_STREQ(pageFormat.szTop, "1");
    // The margin is read with the separator just loaded: ",75" is 0.75 inch, and 0.75 * 300 = 225.
    EXPECT_EQ(INCHESTODEVICE(pageFormat.szLeft, 300), 225);

    // Three characters of the separator are kept, ";:x", but only the first goes into a margin, so
    // "1.5" becomes "1;5".
    WriteProfileString("intl", "sDecimal", ";:xyz");
    lstrcpy(pageFormat.szLeft, "1.5");
    READINTL();
    EXPECT_STREQ(pageFormat.szDecimal, ";:x");
    EXPECT_STREQ(pageFormat.szLeft, "1;5");
}

TEST_F(PrinterDC, SetupPageMeasuresTheRecordingPrinter)
{
    ASSERT_NE(Pick("Test Record"), 0);
    // pageFormat is shared by the tests, and an earlier READINTL may have left another separator
    // with which ".75" would not be read as intended.
    lstrcpy(pageFormat.szDecimal, ".");
    lstrcpy(pageFormat.szLeft, ".75");
    lstrcpy(pageFormat.szRight, ".75");
    lstrcpy(pageFormat.szTop, "1");
    lstrcpy(pageFormat.szBottom, "1");
    printerInfo.bUseDefault = 1;
    SETUPPAGE(printerInfo.hdcPrinter);
    EXPECT_NE(layout.hPrinterFont, 0);
    EXPECT_GT(layout.nLinesPerPage, 0);
    EXPECT_GT(layout.nCharsPerLine, 0);
    // Font and page counts depend on the printer and are only checked to be there, but the margin
    // has to follow from the printer's own resolution.
    EXPECT_EQ(layout.nLeftMargin, INCHESTODEVICE(".75", layout.nLogPixelsX));
    EXPECT_TRUE(CANPRINT());
    // SETUPPAGE leaves the font to its caller. The handle is cleared so that no later code uses a
    // deleted font.
    DeleteObject(layout.hPrinterFont);
    layout.hPrinterFont = 0;
}

}  // namespace
