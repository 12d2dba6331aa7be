// The Control Panel's WIN.INI edits, over a private WINDIR.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/programs/control/colors.h"
#include "platform/programs/control/drivers.h"
#include "platform/programs/control/intl.h"
#include "platform/programs/control/ports.h"
#include "platform/programs/control/printers.h"

namespace fs = std::filesystem;
using namespace control;

namespace {

// Calls the panel's setting functions directly, without windows, and checks both the outcome they
// return and the WIN.INI they leave behind. WINDIR points at a new folder with no WIN.INI in it,
// so a test starts from the built-in profile unless it lays down its own text with Write. Read
// gives the raw bytes, for showing that a refused call changed nothing or that comments survived,
// while Value looks up one key. WINDIR belongs to the whole process, so TearDown unsets it before
// the folder goes.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/control_test_XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("WINDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("WINDIR");
        fs::remove_all(dir_);
    }
    std::string Ini() const { return dir_ + "/WIN.INI"; }
    void Write(const std::string& text) const { std::ofstream(Ini(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(Ini(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Value(const char* section, const char* key) const {
        return ProfileValue(section, key).value_or("<missing>");
    }
    std::string dir_;
};

// The driver list is handed to the functions, so these tests need no driver files on disk.
const std::vector<std::string> kDrivers{"PDF", "PSCRIPT", "TTY"};

// Two printers, one of them the default, comments and an unrelated section to keep.
const char kTwoPrinters[] =
    "; my settings\n"
    "[windows]\n"
    "device=Laser,PSCRIPT,LPT1:\n"
    "Beep=yes\n"
    "\n"
    "[devices]\n"
    "Laser=PSCRIPT,LPT1:\n"
    "; the office one\n"
    "Draft=TTY,TXT:\n"
    "\n"
    "[PrinterPorts]\n"
    "Laser=PSCRIPT,LPT1:,30,90\n"
    "Draft=TTY,TXT:,15,45\n"
    "\n"
    "[ports]\n"
    "LPT1:=cups\n"
    "TXT:=file:/tmp/x.txt\n"
    "PDF:=dir:~/Printed\n"
    "\n"
    "[Extra]\n"
    "keep=1\n";

TEST_F(Settings, AddingOnAFreshMachineStartsFromTheBuiltInProfile) {
    // Without a file the first edit has to write out the built-in profile as well, or its printers
    // and settings would be lost once WIN.INI exists.
    ASSERT_FALSE(fs::exists(Ini()));
    // The driver is given as "pscript" but stored as PSCRIPT, the spelling of the installed list.
    Outcome o = AddPrinter("Lab Laser", "pscript", "PDF:", kDrivers);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(Value("devices", "Lab Laser"), "PSCRIPT,PDF:");
    EXPECT_EQ(Value("PrinterPorts", "Lab Laser"), "PSCRIPT,PDF:,15,45");
    // The built-in printers and settings are still there, the default unchanged.
    EXPECT_EQ(Value("devices", "PDF Printer"), "PDF,PDF:");
    EXPECT_EQ(Value("windows", "device"), "PDF Printer,PDF,PDF:");
    EXPECT_EQ(Value("intl", "sDecimal"), ".");

    Printer p;
    // Printer names are found regardless of case, here "lab laser" for "Lab Laser".
    ASSERT_TRUE(FindPrinter("lab laser", &p));
    EXPECT_EQ(p.driver, "PSCRIPT");
    EXPECT_EQ(p.port, "PDF:");
    EXPECT_TRUE(p.active);
    EXPECT_FALSE(p.isDefault);
}

// Each row breaks one rule, and its last column is a piece of the message that tells the rules
// apart. The long name has 33 characters where 31 are allowed, and "LASER" collides with "Laser"
// because case does not count.
TEST_F(Settings, BadPrintersAreRefusedAndChangeNothing) {
    Write(kTwoPrinters);
    struct Case {
        const char* name;
        const char* driver;
        const char* port;
        const char* says;
    } cases[] = {
        {"Office, 2nd floor", "PDF", "PDF:", "\",\""},
        {"A=B", "PDF", "PDF:", "\"=\""},
        {"", "PDF", "PDF:", "empty"},
        {" Lead", "PDF", "PDF:", "blank"},
        {"Tail ", "PDF", "PDF:", "blank"},
        {";comment", "PDF", "PDF:", "begin with"},
        {"[section", "PDF", "PDF:", "begin with"},
        {"Tab\there", "PDF", "PDF:", "control"},
        {"An unreasonably long printer name", "PDF", "PDF:", "too long"},
        {"LASER", "PDF", "PDF:", "already installed"},
        {"New", "HPPCL", "PDF:", "not an installed printer driver"},
        {"New", "PDF", "COM9:", "not set up"},
        {"New", "PDF", "", "No port"},
    };
    for (const Case& c : cases) {
        Outcome o = AddPrinter(c.name, c.driver, c.port, kDrivers);
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_NE(o.message.find(c.says), std::string::npos) << c.name << ": " << o.message;
    }
    // The whole file is compared byte for byte, after all the refusals together.
    EXPECT_EQ(Read(), kTwoPrinters);
}

// CCHDEVICENAME is 32 including the terminating null, so 31 characters are the longest name that
// fits a DEVMODE.
TEST_F(Settings, ThirtyOneCharactersStillFitADeviceName) {
    std::string name(31, 'n');
    EXPECT_TRUE(AddPrinter(name, "PDF", "PDF:", kDrivers).ok);
    EXPECT_FALSE(AddPrinter(name + "n", "PDF", "PDF:", kDrivers).ok);
}

TEST_F(Settings, ListShowsDriverPortStatusAndDefault) {
    Write(std::string(kTwoPrinters) + "[devices]\nLater=PDF,PDF:\n");  // a second section is ignored
    // Makes Draft inactive, so that its port has to be read from [PrinterPorts] and not from
    // [devices].
    ASSERT_TRUE(ConnectPrinter("Draft", "TXT:", false).ok);
    auto list = ListPrinters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Laser");
    EXPECT_TRUE(list[0].isDefault);
    EXPECT_TRUE(list[0].active);
    EXPECT_EQ(list[1].name, "Draft");
    EXPECT_EQ(list[1].driver, "TTY");
    EXPECT_EQ(list[1].port, "TXT:");  // kept in [PrinterPorts] while [devices] says None
    EXPECT_FALSE(list[1].active);
    EXPECT_FALSE(list[1].isDefault);
}

TEST_F(Settings, ConnectingKeepsBothSectionsAndTheDefaultInStep) {
    Write(kTwoPrinters);
    // Both names are given in lower case; the file keeps the spellings it has, Laser and PDF:.
    ASSERT_TRUE(ConnectPrinter("laser", "pdf:", true).ok);
    EXPECT_EQ(Value("devices", "Laser"), "PSCRIPT,PDF:");
    EXPECT_EQ(Value("PrinterPorts", "Laser"), "PSCRIPT,PDF:,30,90");  // its timeouts stay
    EXPECT_EQ(Value("windows", "device"), "Laser,PSCRIPT,PDF:");

    ASSERT_TRUE(ConnectPrinter("Laser", "TXT:", false).ok);
    // Deactivating puts None in [devices] and in the default's entry, while [PrinterPorts] takes
    // the new port TXT: and remembers it.
    EXPECT_EQ(Value("devices", "Laser"), "PSCRIPT,None");
    EXPECT_EQ(Value("PrinterPorts", "Laser"), "PSCRIPT,TXT:,30,90");
    EXPECT_EQ(Value("windows", "device"), "Laser,PSCRIPT,None");

    std::string before = Read();
    // An unknown port and an unknown printer are both refused before anything is written.
    EXPECT_FALSE(ConnectPrinter("Laser", "LPT9:", true).ok);
    EXPECT_FALSE(ConnectPrinter("Nobody", "PDF:", true).ok);
    EXPECT_EQ(Read(), before);

    // Comments, other keys and other sections survive every edit.
    for (const char* kept : {"; my settings\n", "Beep=yes\n", "; the office one\n", "[Extra]\nkeep=1\n"})
        EXPECT_NE(Read().find(kept), std::string::npos) << kept;
}

TEST_F(Settings, DefaultAndRemoval) {
    Write(kTwoPrinters);
    ASSERT_TRUE(SetDefaultPrinter("draft").ok);
    // The default's entry is put together from name, driver and port, so "draft" becomes
    // Draft,TTY,TXT:.
    EXPECT_EQ(Value("windows", "device"), "Draft,TTY,TXT:");
    EXPECT_FALSE(SetDefaultPrinter("Nobody").ok);

    // Removing the default hands the default to a printer that is left.
    ASSERT_TRUE(RemovePrinter("Draft").ok);
    EXPECT_EQ(Value("devices", "Draft"), "<missing>");
    EXPECT_EQ(Value("PrinterPorts", "Draft"), "<missing>");
    EXPECT_EQ(Value("windows", "device"), "Laser,PSCRIPT,LPT1:");

    ASSERT_TRUE(RemovePrinter("Laser").ok);
    // With no printer left the key is deleted, not left empty or pointing at a removed printer.
    EXPECT_EQ(Value("windows", "device"), "<missing>");
    EXPECT_TRUE(ListPrinters().empty());
    EXPECT_FALSE(RemovePrinter("Laser").ok);

    // The next printer added becomes the default of a machine that has none.
    ASSERT_TRUE(AddPrinter("Fresh", "TTY", "TXT:", kDrivers).ok);
    EXPECT_EQ(Value("windows", "device"), "Fresh,TTY,TXT:");
}

TEST_F(Settings, APrinterWithoutDriverIsNeitherDefaultNorConnected) {
    Write("[windows]\ndevice=Laser,PSCRIPT,LPT1:\n[devices]\nLaser=PSCRIPT,LPT1:\nBroken=\nDraft=TTY,TXT:\n"
          "[ports]\nLPT1:=cups\nTXT:=\n");
    std::string before = Read();
    // Broken is listed but has no driver, so there is no complete device entry to write for it.
    EXPECT_FALSE(SetDefaultPrinter("Broken").ok);
    EXPECT_FALSE(ConnectPrinter("Broken", "TXT:", true).ok);
    EXPECT_EQ(Read(), before);
    // Removing the default passes over it to the next usable printer.
    ASSERT_TRUE(RemovePrinter("Laser").ok);
    EXPECT_EQ(Value("windows", "device"), "Draft,TTY,TXT:");
    // A printer without a driver can still be removed, so a damaged entry can be got rid of.
    EXPECT_TRUE(RemovePrinter("Broken").ok);
}

TEST_F(Settings, PortValuesThatWorkAndThatCannot) {
    Write(kTwoPrinters);
    std::string folder = dir_ + "/out";
    fs::create_directory(folder);
    // A plain file tells the two kinds of port apart: it is a valid target for "file:" but neither
    // a folder for "dir:" nor the parent of one.
    std::string afile = dir_ + "/afile";
    std::ofstream(afile) << "x";

    // These are accepted: a folder that does not exist yet, even two levels deep, the prefix in
    // upper case with a blank after it, the home folder, and an empty value.
    for (const std::string& v : std::vector<std::string>{"dir:" + folder, "dir:" + dir_ + "/new/deeper", "DIR: " + folder, "dir:~",
                          "file:" + dir_ + "/out.pdf", "file:" + afile, "cups", "cups:lab", "cups:", ""}) {
        Outcome o = SetPort("TEST:", v);
        EXPECT_TRUE(o.ok) << v << ": " << o.message;
    }
    // Unlike a folder for "dir:", the parent of a "file:" target must exist already. Relative
    // paths, queue names with a blank or a slash, and unknown kinds are refused as well.
    for (const std::string& v : std::vector<std::string>{"dir:", "dir:relative/path", "dir:" + afile, "dir:" + afile + "/sub", "file:",
                          "file:" + folder, "file:" + dir_ + "/missing/x.pdf", "file:x.pdf", "cups:two words",
                          "cups:a/b", "lpt", "\\\\server\\share"}) {
        Outcome o = SetPort("BAD:", v);
        EXPECT_FALSE(o.ok) << v;
        EXPECT_FALSE(o.message.empty()) << v;
    }
    // A port name has one colon, at its end, and neither a comma, an equals sign nor a leading
    // blank. Names with a comma or an equals sign could not be read back from the key=driver,port
    // lines.
    for (const char* n : {"NOCOLON", "A:B:", "", "X,Y:", "X=Y:", " SP:"}) EXPECT_FALSE(SetPort(n, "cups").ok) << n;
    // The refused values above must not have created the port; a null second argument asks only
    // whether it exists.
    EXPECT_FALSE(FindPort("BAD:", nullptr));

    // An existing port keeps its spelling when its value changes.
    ASSERT_TRUE(SetPort("lpt1:", "cups:office").ok);
    EXPECT_NE(Read().find("LPT1:=cups:office\n"), std::string::npos);
}

TEST_F(Settings, APortInUseIsNotRemoved) {
    Write(kTwoPrinters);
    ASSERT_TRUE(ConnectPrinter("Draft", "TXT:", false).ok);  // inactive printers hold their port too
    Outcome o = RemovePort("txt:");
    EXPECT_FALSE(o.ok);
    // The message names the printer that holds the port, so the user knows what to reconnect.
    EXPECT_NE(o.message.find("Draft"), std::string::npos);
    EXPECT_TRUE(RemovePort("PDF:").ok);
    EXPECT_EQ(Value("ports", "PDF:"), "<missing>");
    EXPECT_FALSE(RemovePort("PDF:").ok);
}

TEST_F(Settings, CupsQueuesBecomePrintersOnce) {
    Write(std::string(kTwoPrinters) + "[more]\n");
    ASSERT_TRUE(SetPort("OFFICE:", "cups:office").ok);  // an existing port for a queue is reused
    ASSERT_TRUE(AddPrinter("lab", "PDF", "PDF:", kDrivers).ok);  // the name is taken, the queue is not reached

    std::vector<std::string> added;
    // "office" gets the OFFICE: port that already leads to its queue. "lab" is taken by a printer
    // on PDF:, so the queue becomes "lab (2)" on a new port lab:. The last two cannot be used as
    // names; they are reported in the message while the call as a whole succeeds.
    Outcome o = AddCupsPrinters({"office", "lab", "bad name", ";semi"}, kDrivers, &added);
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(added, (std::vector<std::string>{"office", "lab (2)"}));
    EXPECT_NE(o.message.find("bad name"), std::string::npos);
    EXPECT_NE(o.message.find(";semi"), std::string::npos);
    EXPECT_EQ(Value("devices", "office"), "PSCRIPT,OFFICE:");
    EXPECT_EQ(Value("devices", "lab (2)"), "PSCRIPT,lab:");
    EXPECT_EQ(Value("PrinterPorts", "lab (2)"), "PSCRIPT,lab:,15,45");
    EXPECT_EQ(Value("ports", "lab:"), "cups:lab");

    std::string before = Read();
    // Both queues are reached by printers now, so a second run adds nothing, and it empties the
    // list that still held the first run's names.
    ASSERT_TRUE(AddCupsPrinters({"office", "lab"}, kDrivers, &added).ok);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Read(), before);

    // No queues at all, or no driver to serve them, is a failure and leaves the file alone.
    EXPECT_FALSE(AddCupsPrinters({}, kDrivers, &added).ok);
    EXPECT_FALSE(AddCupsPrinters({"new"}, {}, &added).ok);
    EXPECT_EQ(Read(), before);
    // Without PSCRIPT the PDF driver serves.
    ASSERT_TRUE(AddCupsPrinters({"new"}, {"PDF", "TTY"}, &added).ok);
    EXPECT_EQ(Value("devices", "new"), "PDF,new:");
}

TEST_F(Settings, ColoursAreStoredAsRedGreenBlue) {
    Write(kTwoPrinters);
    ColorSet set = kSchemes[0].colors;
    set[COLOR_BTNFACE] = RGB(1, 2, 3);
    ASSERT_TRUE(StoreColors(set).ok);
    EXPECT_EQ(Value("colors", "ButtonFace"), "1 2 3");
    EXPECT_EQ(Value("colors", "ActiveTitle"), "0 0 128");
    // The base is a different scheme, yet the result equals the stored set, so the colours come
    // from the file and not from the base.
    EXPECT_EQ(ColorsFromProfile(kSchemes[1].colors), set);
    EXPECT_EQ(MatchScheme(set), -1);
    EXPECT_NE(Read().find("[Extra]\nkeep=1\n"), std::string::npos);

    // Unreadable entries leave the base colour.
    ProfileWrite("colors", "ButtonFace", "1 2");
    ProfileWrite("colors", "Window", "300 0 0");
    ColorSet read = ColorsFromProfile(kSchemes[3].colors);
    EXPECT_EQ(read[COLOR_BTNFACE], kSchemes[3].colors[COLOR_BTNFACE]);
    EXPECT_EQ(read[COLOR_WINDOW], kSchemes[3].colors[COLOR_WINDOW]);
    EXPECT_EQ(read[COLOR_BTNTEXT], set[COLOR_BTNTEXT]);

    // Each scheme must be found at its own index, which also fails if two schemes have the same
    // colours.
    for (int i = 0; i < kSchemeCount; ++i) EXPECT_EQ(MatchScheme(kSchemes[i].colors), i) << kSchemes[i].name;
}

TEST(ColourText, Parsing) {
    EXPECT_EQ(ParseColor("255 128 0"), RGB(255, 128, 0));
    EXPECT_EQ(ParseColor("  0\t0   7 "), RGB(0, 0, 7));
    // A colour is three numbers from 0 to 255 with blanks or tabs between them; anything missing,
    // extra or out of range rejects the whole text.
    for (const char* bad : {"", "1 2", "1 2 3 4", "256 0 0", "-1 0 0", "a b c", "1,2,3", "1 2 3x"})
        EXPECT_FALSE(ParseColor(bad).has_value()) << bad;
    EXPECT_EQ(FormatColor(RGB(9, 80, 255)), "9 80 255");
}

TEST_F(Settings, DecimalSeparator) {
    EXPECT_EQ(CurrentDecimal(), ".");
    ASSERT_TRUE(SetDecimal(",").ok);
    EXPECT_EQ(Value("intl", "sDecimal"), ",");
    EXPECT_EQ(CurrentDecimal(), ",");
    EXPECT_EQ(Value("devices", "PDF Printer"), "PDF,PDF:");  // the rest of the built-in profile came along
    std::string before = Read();
    // The last entry is a single character in UTF-8 but takes two bytes, and is refused like the
    // other texts.
    for (const char* bad : {"", " ", ",,", "5", "x", "\xC2\xB7"}) {
        Outcome o = SetDecimal(bad);
        EXPECT_FALSE(o.ok) << bad;
        EXPECT_FALSE(o.message.empty());
    }
    EXPECT_EQ(Read(), before);
}

TEST_F(Settings, InstalledDriversAreTheDrvFiles) {
    std::string bin = dir_ + "/bin";
    fs::create_directory(bin);
    for (const char* f : {"PDF.DRV", "tty.drv", "Pdf.drv", "NOTES.TXT", "A,B.DRV", "PELLUM.DLL", ".DRV",
                          "A NAME WITH BLANKS.DRV", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB.DRV"})
        std::ofstream(bin + "/" + f) << "";
    auto drivers = InstalledDrivers(bin);
    // Two of the nine files count. PDF.DRV and Pdf.drv are one driver, since case is ignored, and
    // which spelling is kept is left open, hence SameName below.
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_TRUE(SameName(drivers[0], "PDF"));
    EXPECT_EQ(drivers[1], "tty");
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(InstalledDrivers(dir_ + "/none").empty());
}

}  // namespace
