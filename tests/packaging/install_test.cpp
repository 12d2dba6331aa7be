// `cmake --install` into a throw-away prefix and the Debian package: what lands where, the desktop
// entry, the icons and man pages, and the installed Ostrel started through the desktop entry's Exec
// line, headless, printing a file with the installation's own libraries and drivers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/rgba.h"
#include "tests/system/e2e/ostrel.h"

namespace {

namespace fs = std::filesystem;
using ost::test::Program;
using Names = std::set<std::string>;

// Runs the build's install step once into a temporary prefix and checks the resulting tree from
// several sides: names and link targets, the commands' answers, the desktop entry and icons, the
// man pages, a real print job and the Debian package. Shell starts the outside tools and folds
// exit status and output into one Outcome, which the tests compare. The tests share the one tree,
// so those that produce files write to their own subdirectory of root, beside the prefix.
// PrintsThroughTheDesktopEntry takes the prefix as a parameter, so the same run serves the
// installed tree and the unpacked package.
const Names kCommands = {"ostrel", "ostrel-win", "ostrel-control", "ostrel-printman"};
// What users run: the runnable tree, as built and as installed.
const Names kRunnable = {"win",         "WIN",        "ostrel",         "control.exe",    "printman",
                         "PDF.DRV",     "PSCRIPT.DRV", "TTY.DRV",       "PNGPRN.DRV",     "PELLUM.DLL",
                         "libwinkernel.so", "libwingdi.so", "libwindisplay.so", "libwinuser.so", "libwinsession.so",
                         "libwinprint.so", "libwinsdl.so", "libwincups.so"};
// What only tests and benchmarks run.
const Names kTestPieces = {"RECORD.DRV", "TESTPRN.DRV", "TESTMOD.DLL", "CTLSETUP.DRV", "CTLOLD.DRV", "demo",
                           "sessprobe",  "sesshandoff", "printprobe",  "kernel_alloc_probe", "benchtime", "samedoc",
                           "ostrelbench", "printbench", "handoffbench", "textpages", "program_print_bench"};
// Each size is a whole multiple of 32; the icon test divides by 32 to get the factor between a
// picture and the base icon.
const int kIconSizes[] = {32, 64, 128, 256};

// status is the command's exit code, or -1 when it could not be started or did not end by a normal
// exit.
struct Outcome {
    int status;
    std::string output;  // standard output and error
};

// Runs cmd through the system shell and blocks until it ends. The redirection is appended as text,
// so in "cd X && tool" it covers the last command alone: an error message of cd goes to the test's
// own standard error, not into output.
Outcome Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return {-1, "popen failed"};
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose gives a wait status, not an exit code: a command that exits with 3 yields 768 here,
    // which WEXITSTATUS turns back into 3.
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// Single quotes keep blanks and $ away from the shell, so a path stays one word. The text must
// hold no single quote itself, as none is escaped.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// A file that cannot be opened gives an empty string, not an error, so a caller notices it by a
// comparison that fails.
std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool HaveTool(const std::string& name) { return Shell("command -v " + name).status == 0; }

// Lists one level, with directories and links under their own names, so comparing with a fixed set
// finds surplus entries as well as lacking ones. A directory that does not exist throws, which
// fails the test.
Names NamesIn(const fs::path& dir) {
    Names out;
    for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Every file and link under root, as paths relative to it.
Names FilesUnder(const fs::path& root) {
    Names out;
    // Plain directories are left out, so an empty one leaves no trace in the set. is_directory
    // follows links, hence the second condition for a link that leads to a directory.
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() || e.is_symlink()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// A file shorter than four bytes puts the stream in its fail state and so counts as not ELF, as
// does one that cannot be opened.
bool IsElf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    char magic[4] = {};
    f.read(magic, 4);
    // The literal is in two pieces because a hex escape takes every hex digit that follows: in one
    // piece, the E would be read as part of the number.
    return f && std::string(magic, 4) == "\x7f" "ELF";
}

// Returns what follows the first "key=" that starts a line, whatever group the line is in. A key
// that is not there gives the same empty string as a key without a value.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    // rfind with position 0 can match at the start of the line alone, so asking for "Exec" does
    // not pick up a "TryExec=" line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

class Install : public ::testing::Test {
protected:
    // Static because gtest makes a new fixture object for each test, while the install is made
    // once. root is the directory to remove at the end; prefix lies inside it.
    static fs::path root, prefix;

    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/ostrel-install-XXXXXX";
        root = mkdtemp(tmpl);
        prefix = root / "prefix";
        // The installed programs must find everything in their own place, nothing of the build.
        unsetenv("WIN_SYSTEM_DIR");
        unsetenv("OST_BIN_DIR");
        Outcome r = Shell(Quoted(OST_CMAKE) + " --install " + Quoted(OST_BUILD_DIR) + " --prefix " + Quoted(prefix.string()));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Takes everything below root with it, including the work, package and unpacked directories
    // the tests made there.
    static void TearDownTestSuite() { fs::remove_all(root); }

    // Starts the installed Ostrel the way the desktop opens a text file with it (the entry's Exec
    // line, the command found in prefix/bin), headless; prints the file with Ok and checks the PDF,
    // and that the libraries and drivers it runs with are the installation's.
    static void PrintsThroughTheDesktopEntry(const fs::path& prefix, const fs::path& work) {
        // The settings, the printed PDF and the runtime directory each get a place under work. The
        // two callers pass different work directories, so a PDF left by one run cannot end the
        // other's wait.
        fs::create_directories(work / "windows");
        fs::create_directories(work / "out");
        fs::create_directories(work / "run");
        // The runtime directory must be open to its owner alone by the XDG rules, while
        // create_directories leaves the mode to the umask.
        chmod((work / "run").c_str(), 0700);
        ASSERT_TRUE(ost::test::WriteWinIni((work / "windows").string(), e2e::Profile((work / "out").string())));
        // The blanks in the name make the run fail if a step on the way to the program splits the
        // path into words.
        fs::path file = work / "notes for the printer.txt";
        std::ofstream(file) << "First line of the installed test\nsecond line\n";

        std::string entry = ReadText(prefix / "share/applications/ostrel.desktop");
        // The Exec value is split at blanks before %f is replaced, so the file's path stays one
        // argument in spite of its blanks: "ostrel %f" becomes two words, the command and the
        // whole path.
        std::istringstream exec(DesktopValue(entry, "Exec"));
        std::vector<std::string> words;
        for (std::string w; exec >> w;) words.push_back(w == "%f" ? file.string() : w);
        ASSERT_EQ(words.size(), 2u) << "Exec=COMMAND %f";
        ASSERT_TRUE(fs::exists(prefix / "bin" / words[0])) << words[0];

        // prefix/bin stands first in PATH, so a command looked up by name is found in this
        // installation before any copy the system has.
        auto app = Program::Start((prefix / "bin" / words[0]).string(), {words[1]},
                                  {{"WINDIR", (work / "windows").string()},
                                   {"XDG_RUNTIME_DIR", (work / "run").string()},
                                   {"PATH", (prefix / "bin").string() + ":/usr/bin:/bin"},
                                   {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_TRUE(app->connected()) << app->error();
        int dlg = app->WaitWindow("Print File");
        ASSERT_NE(dlg, 0);
        ASSERT_TRUE(app->WaitIdle());
        EXPECT_EQ(app->Control(dlg, 2000).get("text").as_string(), file.string()) << "the file in the queue, as named";

        // 1 and 2 are the Windows dialog ids IDOK and IDCANCEL; the second is clicked at the end
        // to close the program.
        app->Click(dlg, 1);
        app->WaitIdle();
        fs::path pdf = work / "out" / "notes for the printer.pdf";
        // The file may appear some time after the click is handled, so it is polled: 100 tries of
        // 50 ms, about 5 seconds at most, ending as soon as it exists.
        for (int i = 0; i < 100 && !fs::exists(pdf); ++i) usleep(50000);
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_EQ(e2e::PdfPages(pdf), 1);
        std::string text = e2e::PdfText(pdf);
        EXPECT_NE(text.find("First line of the installed test"), std::string::npos) << text;
        // The text file holds no such words, so they come from the page layout added in printing.
        EXPECT_NE(text.find("Page 1"), std::string::npos) << text;

        // One process all along (the launcher, win and the program each replace the one before), and
        // every library and module of the layer in it is the installation's.
        std::ifstream maps("/proc/" + std::to_string(app->pid()) + "/maps");
        // A library is mapped in several pieces, each with its own line; the set folds them into
        // one path. The process must still be running here, as its maps file goes when it ends.
        std::set<std::string> layer;
        for (std::string line; std::getline(maps, line);) {
            // The path is the last field of a line, so it is cut at the last blank. This needs a
            // prefix without blanks, which the temporary directory's name gives.
            std::string path = line.substr(line.find_last_of(' ') + 1);
            if (path.find("/libwin") != std::string::npos || path.find(".DLL") != std::string::npos ||
                path.find(".DRV") != std::string::npos)
                layer.insert(path);
        }
        // The named pieces are looked for first, because an empty set would pass the loop after
        // it. That loop's prefix ends in a slash, so a sibling such as lib/ostrel-old would not
        // count as the installation.
        fs::path lib = prefix / "lib/ostrel";
        for (const char* piece : {"libwinkernel.so", "libwinprint.so", "PDF.DRV", "PELLUM.DLL"})
            EXPECT_EQ(layer.count((lib / piece).string()), 1u) << piece;
        for (const std::string& p : layer) EXPECT_EQ(p.rfind(lib.string() + "/", 0), 0u) << p;
        app->Click(dlg, 2);
        EXPECT_EQ(app->Wait(), 0) << "Cancel ends it with status 0, through the launcher";
    }
};
fs::path Install::root, Install::prefix;

TEST_F(Install, CommandsInBinAndTheRunnableTreeInLibOstrel) {
    EXPECT_EQ(NamesIn(prefix / "bin"), kCommands);
    for (const std::string& c : kCommands) {
        // access follows links, so for a command that is a link it is the target that must be
        // executable.
        EXPECT_EQ(access((prefix / "bin" / c).c_str(), X_OK), 0) << c;
        EXPECT_EQ(c.find(".so"), std::string::npos) << c;
    }
    // canonical resolves the links on both sides, so equal paths mean one and the same file; it
    // throws when either is not there.
    EXPECT_EQ(fs::canonical(prefix / "bin/ostrel-win"), fs::canonical(prefix / "lib/ostrel/win"));
    EXPECT_EQ(NamesIn(prefix / "lib/ostrel"), kRunnable);
    EXPECT_EQ(NamesIn(fs::path(OST_BUILD_DIR) / "bin"), kRunnable) << "the build's runnable tree holds the same";
    for (const std::string& f : FilesUnder(prefix))
        EXPECT_EQ(kTestPieces.count(fs::path(f).filename().string()), 0u) << f;

    // Nothing installed looks for its libraries in the build.
    for (const std::string& name : kRunnable) {
        fs::path p = prefix / "lib/ostrel" / name;
        // A link would lead to another file's check, and a file without the ELF magic has no
        // dynamic section for readelf to show.
        if (fs::is_symlink(p) || !IsElf(p)) continue;
        Outcome r = Shell("readelf -d " + Quoted(p.string()));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find(OST_BUILD_DIR), std::string::npos) << name << "\n" << r.output;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            // readelf prints the search path in brackets. Both brackets are part of the text
            // looked for, so $ORIGIN must be the whole list: "[$ORIGIN:/opt/lib]" would fail. A
            // file with neither tag passes.
            if (line.find("RUNPATH") != std::string::npos || line.find("(RPATH)") != std::string::npos) {
                EXPECT_NE(line.find("[$ORIGIN]"), std::string::npos) << name << ": " << line;
            }
        }
    }
}

TEST_F(Install, EachCommandAnswersUnderItsOwnName) {
    for (const std::string& c : kCommands) {
        Outcome r = Shell(Quoted((prefix / "bin" / c).string()) + " --version");
        EXPECT_EQ(r.status, 0) << c;
        // The output must begin with the command's own name. ostrel-win resolves to
        // lib/ostrel/win, so it has to answer by the name it was called by and not by its file's
        // name.
        EXPECT_EQ(r.output.rfind(c + " (Ostrel) ", 0), 0u) << r.output;
        r = Shell(Quoted((prefix / "bin" / c).string()) + " --help");
        EXPECT_EQ(r.status, 0) << c;
        // The blank after the name matters: without it "usage: ostrel-win" would also pass for
        // ostrel.
        EXPECT_EQ(r.output.rfind("usage: " + c + " ", 0), 0u) << r.output;
    }
}

// The desktop's display driver is a module of its own, loaded only when a desktop is asked for:
// the installed one is found and loaded, and its own reason for an X display that is not there is
// what the user reads (not that the driver cannot be loaded).
TEST_F(Install, TheInstalledDisplayDriverModuleLoads) {
    fs::path run = root / "display-run";
    fs::create_directories(run);
    chmod(run.c_str(), 0700);
    // The variables taken away could choose another driver or another desktop than the X display
    // named here, which is expected to have no server.
    Outcome r = Shell("env -u WIN_DISPLAY -u WAYLAND_DISPLAY -u WIN_AUTOMATION DISPLAY=:59 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" +
                      Quoted(run.string()) + " " + Quoted((prefix / "bin/ostrel").string()));
    EXPECT_EQ(r.status, 1) << r.output;
    // The text is compared up to the colon that introduces the driver's reason; the wording of the
    // reason itself is left open.
    EXPECT_NE(r.output.find("no desktop can be opened on DISPLAY=:59: "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot be loaded"), std::string::npos) << r.output;
}

TEST_F(Install, DesktopEntryOpensTextFilesWithTheProgramsIcon) {
    fs::path desktop = prefix / "share/applications/ostrel.desktop";
    ASSERT_TRUE(fs::exists(desktop));
    if (HaveTool("desktop-file-validate")) {
        Outcome r = Shell("desktop-file-validate " + Quoted(desktop.string()));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
    } else {
        // A machine without the validator fails this test instead of skipping it, but the failure
        // is not fatal, so the entry's values and the icons are still checked.
        ADD_FAILURE() << "desktop-file-validate is missing (desktop-file-utils; scripts/install-deps.sh installs it)";
    }
    std::string entry = ReadText(desktop);
    EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
    // The list is separated by semicolons. One put in front lets the first type match the same
    // pattern as a later one, and keeps a longer type that merely ends in text/plain from
    // matching.
    EXPECT_NE((";" + DesktopValue(entry, "MimeType")).find(";text/plain;"), std::string::npos);
    EXPECT_EQ(DesktopValue(entry, "Exec"), "ostrel %f") << "one file a start: a later start hands it to the first";
    EXPECT_EQ(DesktopValue(entry, "Icon"), "ostrel");

    // The program's 32 by 32 icon, and the larger ones made of whole pixels of it.
    auto icon_file = [&](int size) {
        // icon_file(64) gives share/icons/hicolor/64x64/apps/ostrel.png under the prefix.
        std::string side = std::to_string(size);
        return (prefix / ("share/icons/hicolor/" + side + "x" + side + "/apps/ostrel.png")).string();
    };
    ost::test::RgbaPicture icon;
    ASSERT_TRUE(ost::test::ReadRgbaPng(icon_file(32), icon));
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // The low byte of a pixel is its alpha: 0 is clear, 0xFF is opaque.
    EXPECT_EQ(icon.At(0, 0) & 0xFF, 0u) << "the corner is clear";
    // A picture that is clear all over would pass the corner check, so at least one opaque pixel
    // is asked for too.
    bool some_opaque = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) some_opaque = some_opaque || (icon.At(x, y) & 0xFF) == 0xFF;
    EXPECT_TRUE(some_opaque);
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        ost::test::RgbaPicture p;
        ASSERT_TRUE(ost::test::ReadRgbaPng(icon_file(size), p));
        ASSERT_EQ(p.width, size);
        ASSERT_EQ(p.height, size);
        // For size 128 the factor is 4, so pixel (7, 9) must equal pixel (1, 2) of the small icon.
        // Each base pixel thus has to fill a 4 by 4 block without smoothing.
        int f = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) ASSERT_EQ(p.At(x, y), icon.At(x / f, y / f)) << "at " << x << "," << y;
    }
}

TEST_F(Install, AManPageForEachCommand) {
    Names pages;
    for (const std::string& c : kCommands) pages.insert(c + ".1");
    EXPECT_EQ(NamesIn(prefix / "share/man/man1"), pages);
    for (const std::string& c : kCommands) {
        fs::path page = prefix / "share/man/man1" / (c + ".1");
        // -z drops the formatted page and -ww turns on all warnings, so whatever is left in the
        // output is a complaint.
        Outcome r = Shell("groff -man -ww -z " + Quoted(page.string()));
        EXPECT_EQ(r.status, 0) << c;
        EXPECT_EQ(r.output, "") << c << ": groff warns";
        // The options after -P turn off colour, overstruck bold and underlining in the terminal
        // output, so a heading is plain text alone on its line and can be searched for as such.
        std::string text = Shell("groff -man -Tutf8 -P-cbou " + Quoted(page.string())).output;
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS"})
            EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << c << ": " << section;
        // "NAME \- what it does", as the index of manual pages reads it
        std::string source = ReadText(page), escaped;
        // roff source writes the hyphen of a name as \-, so ostrel-win is looked for as
        // ostrel\-win.
        for (char ch : c) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(source.find(".SH NAME\n" + escaped + " \\- "), std::string::npos) << c << ": its NAME line";
    }
}

TEST_F(Install, TheInstalledOstrelPrintsAFileOpenedThroughTheDesktopEntry) {
    PrintsThroughTheDesktopEntry(prefix, root / "print");
}

// The package holds the install under /usr, declares what it needs from Debian, and its commands,
// stripped, run from where it unpacks.
TEST_F(Install, TheDebianPackageHoldsTheInstallUnderUsr) {
    if (!HaveTool("dpkg-deb") || !HaveTool("dpkg-shlibdeps")) GTEST_SKIP() << "not a Debian machine";
    fs::path out = root / "package";
    // CPack takes its configuration from the current directory, hence the cd; out is an absolute
    // path and is not affected by it.
    Outcome r = Shell("cd " + Quoted(OST_BUILD_DIR) + " && " + Quoted(OST_CPACK) + " -G DEB -B " + Quoted(out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    // CPack keeps its working tree in the same output directory, so the package is picked out by
    // its extension.
    std::vector<fs::path> debs;
    for (auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") debs.push_back(e.path());
    ASSERT_EQ(debs.size(), 1u);
    std::string arch = Shell("dpkg --print-architecture").output;
    // Cuts the newline the tool prints: for "amd64\n" the last other character is at 4, and
    // everything from 5 on goes. Empty output gives npos, which wraps to 0 and erases nothing.
    arch.erase(arch.find_last_not_of('\n') + 1);
    EXPECT_EQ(debs[0].filename().string(), "ostrel_1.0.0_" + arch + ".deb");

    std::string deb = Quoted(debs[0].string());
    EXPECT_EQ(Shell("dpkg-deb -f " + deb + " Package").output, "ostrel\n");
    std::string depends = Shell("dpkg-deb -f " + deb + " Depends").output;
    // The names are searched as parts of the whole list, so version conditions and suffixes after
    // a name do not matter.
    for (const char* need : {"libsdl2-2.0-0", "libcups2", "libcairo2", "libfreetype6", "libfontconfig1", "libpng16-16",
                             "libpoppler-cpp", "fonts-liberation", "xfonts-100dpi"})
        EXPECT_NE(depends.find(need), std::string::npos) << need << " in " << depends;
    std::string recommends = Shell("dpkg-deb -f " + deb + " Recommends").output;
    for (const char* want : {"ghostscript", "xdg-utils"})
        EXPECT_NE(recommends.find(want), std::string::npos) << want << " in " << recommends;

    // Unpacking with -x registers nothing with dpkg and needs no root rights, so the commands run
    // straight from this tree.
    fs::path unpacked = root / "unpacked";
    r = Shell("dpkg-deb -x " + deb + " " + Quoted(unpacked.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(FilesUnder(unpacked / "usr"), FilesUnder(prefix));
    PrintsThroughTheDesktopEntry(unpacked / "usr", root / "print-package");
}

}  // namespace
