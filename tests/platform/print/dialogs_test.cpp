// The drivers' setup dialogs and the spooler's own dialogs, driven through automation in a
// headless program as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/print/driver/dialogs.h"
#include "tests/support/program.h"
#include "win/print.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;
using ost::test::Program;

// Reads the whole file as text. A file that cannot be opened gives an empty string, because
// inserting the unopened stream's buffer adds nothing.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Text that does not parse gives a default Value, so the empty result of the parser is never
// dereferenced.
json::Value Result(const fs::path& p) {
    auto v = json::parse(Slurp(p));
    return v ? *v : json::Value();
}

// The probe with its own WIN.INI ([ports] as given) and spool directory under *dir.
std::unique_ptr<Program> Probe(const std::vector<std::string>& args, const std::string& ports = "",
                               std::string* dir = nullptr) {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a string literal. A new directory for each start keeps settings and jobs of one run out
    // of the next.
    char tmpl[] = "/tmp/ostprobe.XXXXXX";
    std::string win = mkdtemp(tmpl);
    if (dir) *dir = win;
    // The stream is a temporary that ends with this statement, so WIN.INI is flushed and closed
    // before the program starts.
    std::ofstream(win + "/WIN.INI") << "[ports]\n" << ports;
    return Program::Start("printprobe", args, {{"WINDIR", win}, {"OST_SPOOL_DIR", win + "/spool"}});
}

TEST(SetupDialog, ConfirmedChoicesReachTheDevMode) {
    // The process id keeps test programs running side by side apart. The three runs below share
    // this name, so the file is removed between them, or an old result could pass for a new one.
    fs::path out = fs::temp_directory_path() / ("setup" + std::to_string(getpid()) + ".json");
    auto p = Probe({"setup", "PDF", "Office", "OUT:", out.string()});
    ASSERT_TRUE(p->connected()) << p->error();
    int dlg = p->WaitWindow("Printer Setup");
    ASSERT_NE(dlg, 0);
    EXPECT_TRUE(p->Click(dlg, IDC_LETTER));
    EXPECT_TRUE(p->Click(dlg, IDC_LANDSCAPE));
    EXPECT_TRUE(p->Click(dlg, IDC_DPI600));
    // The mnemonic moves to the copies field without a click. As exactly 3 is expected below, the
    // typed digit must replace what stands in the field, not be added to it.
    EXPECT_TRUE(p->Key("alt+c"));
    EXPECT_TRUE(p->Type("3"));
    EXPECT_TRUE(p->Click(dlg, IDC_NUP2));
    EXPECT_TRUE(p->Click(dlg, IDC_NUPFRAME));
    EXPECT_TRUE(p->Click(dlg, IDOK));
    // The result is read after the program has ended, when nothing writes to the file any more.
    EXPECT_EQ(p->Wait(), 0);
    json::Value r = Result(out);
    EXPECT_EQ(r.get("result").as_int(), IDOK);
    EXPECT_EQ(r.get("device").as_string(), "Office");
    EXPECT_EQ(r.get("paper").as_int(), DMPAPER_LETTER);
    EXPECT_EQ(r.get("orientation").as_int(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(r.get("dpi").as_int(), 600);
    EXPECT_EQ(r.get("copies").as_int(), 3);
    EXPECT_EQ(r.get("nup").as_int(), 2);
    EXPECT_EQ(r.get("frame").as_int(), 1);
    // Nothing above touches two-sided printing, so this checks that the default comes through
    // beside the changed settings.
    EXPECT_EQ(r.get("duplex").as_int(), DMDUP_SIMPLEX);
    fs::remove(out);

    // PostScript offers two-sided on any port, a keyboard user reaching it by its mnemonic.
    p = Probe({"setup", "PSCRIPT", "Office", "OUT:", out.string()});
    dlg = p->WaitWindow("Printer Setup");
    ASSERT_NE(dlg, 0);
    EXPECT_TRUE(p->Key("alt+g"));
    EXPECT_TRUE(p->Key("enter"));
    EXPECT_EQ(p->Wait(), 0);
    r = Result(out);
    EXPECT_EQ(r.get("result").as_int(), IDOK);
    EXPECT_EQ(r.get("duplex").as_int(), DMDUP_VERTICAL);
    EXPECT_EQ(r.get("nup").as_int(), 1);
    fs::remove(out);

    p = Probe({"setup", "PSCRIPT", "Office", "OUT:", out.string()});
    dlg = p->WaitWindow("Printer Setup");
    ASSERT_NE(dlg, 0);
    // Escape has to end the dialog as its Cancel button would.
    EXPECT_TRUE(p->Key("esc"));
    EXPECT_EQ(p->Wait(), 0);
    EXPECT_EQ(Result(out).get("result").as_int(), IDCANCEL);
    fs::remove(out);
}

TEST(SetupDialog, TextOnlySettingsPersistForTheNextDc) {
    fs::path out = fs::temp_directory_path() / ("tty" + std::to_string(getpid()) + ".json");
    auto p = Probe({"devicemode", "TTY", "Text", "OUT:", out.string()});
    ASSERT_TRUE(p->connected()) << p->error();
    int dlg = p->WaitWindow("Generic / Text Only");
    ASSERT_NE(dlg, 0);
    EXPECT_TRUE(p->Click(dlg, IDC_LEN72));
    EXPECT_TRUE(p->Click(dlg, IDC_CPI12));
    EXPECT_TRUE(p->Click(dlg, IDOK));
    EXPECT_EQ(p->Wait(), 0);
    json::Value r = Result(out);
    EXPECT_EQ(r.get("lines").as_int(), 72);
    // 12 characters per inch over a line of 8 inches make 96 columns.
    EXPECT_EQ(r.get("columns").as_int(), 96);
    fs::remove(out);
}

// The port has an empty value in [ports], so there is no destination until the user names one. The
// name is typed without a click first, so the edit field must have the focus when the dialog
// opens.
TEST(SpoolerDialogs, FilePortAsksForTheFileName) {
    fs::path out = fs::temp_directory_path() / ("file" + std::to_string(getpid()) + ".json");
    fs::path target = fs::temp_directory_path() / ("asked" + std::to_string(getpid()) + ".pdf");
    auto p = Probe({"print", "PDF", "P", "FILE:", "doc.txt", out.string()}, "FILE:=\n");
    ASSERT_TRUE(p->connected()) << p->error();
    int dlg = p->WaitWindow("Print To File");
    ASSERT_NE(dlg, 0);
    EXPECT_TRUE(p->Type(target.string()));
    EXPECT_TRUE(p->Key("enter"));
    EXPECT_EQ(p->Wait(), 0);
    json::Value r = Result(out);
    EXPECT_EQ(r.get("startdoc").as_int(), 1);
    EXPECT_EQ(r.get("enddoc").as_int(), 1);
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix.
    EXPECT_EQ(Slurp(target).rfind("%PDF", 0), 0u);
    fs::remove(target);
    fs::remove(out);

    p = Probe({"print", "PDF", "P", "FILE:", "doc.txt", out.string()}, "FILE:=\n");
    ASSERT_NE(p->WaitWindow("Print To File"), 0);
    EXPECT_TRUE(p->Key("esc"));
    EXPECT_EQ(p->Wait(), 0);
    // The name is asked for within StartDoc, so giving up there fails StartDoc itself and not a
    // later call.
    EXPECT_EQ(Result(out).get("startdoc").as_int(), SP_ERROR);
    fs::remove(out);
}

// /dev/full can be opened but fails writes with "no space left", so the job is spooled normally
// and goes wrong on delivery.
TEST(SpoolerDialogs, FailedDeliveryIsShownWithWhereTheDocumentIsKept) {
    fs::path out = fs::temp_directory_path() / ("full" + std::to_string(getpid()) + ".json");
    std::string dir;
    auto p = Probe({"print", "PDF", "P", "FULL:", "doc.txt", out.string()}, "FULL:=file:/dev/full\n", &dir);
    ASSERT_TRUE(p->connected()) << p->error();
    int box = p->WaitWindow("Print Spooler");
    ASSERT_NE(box, 0);
    // Without this flag the loop would pass even if no message box were among the events.
    bool shown = false;
    json::Value events = p->Events();
    for (const json::Value& e : events.items()) {
        if (e.get("type").as_string() != "messagebox") continue;
        shown = true;
        // The spool directory is new, so the job gets number 1 and its data stays in 1.spl.
        EXPECT_NE(e.get("text").as_string().find("kept in " + dir + "/spool/1.spl"), std::string::npos)
            << e.get("text").as_string();
    }
    EXPECT_TRUE(shown);
    // The program does not end until the box is dismissed, so this has to come before Wait.
    EXPECT_TRUE(p->Key("enter"));
    EXPECT_EQ(p->Wait(), 0);
    EXPECT_EQ(Result(out).get("enddoc").as_int(), SP_ERROR);
    fs::remove(out);
}

}  // namespace
