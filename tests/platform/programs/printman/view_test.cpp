// The Print Manager's View and Open, end to end: jobs printed by the real program through the PDF,
// PostScript and image drivers to a folder, their pages shown in the View window (captured and
// set against the same page rasterised by poppler or Ghostscript), turned with the buttons and
// keys, and handed to a recording xdg-open; and the jobs that have no document to show.
#include <signal.h>

#include "tests/platform/programs/printman/viewfixture.h"

namespace e2e {
namespace {

// A PDF and a PostScript document of four pages: View shows each page as poppler and Ghostscript
// draw it, Next, Previous and the page keys turn them, the window sized larger draws them larger,
// and Esc closes it.
TEST_F(View, ShowsThePagesOfPdfAndPostScriptAsTheirRenderersDrawThem)
{
    struct Case {
        std::string device, name;
    };
    for (const Case& c : {Case{"PDF Printer,PDF,PDF:", "report.txt"}, Case{"PS Printer,PSCRIPT,PDF:", "listing.txt"}}) {
        SCOPED_TRACE(c.device);
        std::vector<fs::path> docs = PrintOn(c.device, c.name, 150);
        ASSERT_EQ(docs.size(), 1u);
        int pages = PagesIn(docs[0]);
        ASSERT_GE(pages, 3);
        std::string of = " of " + std::to_string(pages);
        ASSERT_NO_FATAL_FAILURE(OpenPrintManager());
        SelectLast();
        int view = ViewSelected("View - " + c.name);
        ASSERT_NE(view, 0);
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        EXPECT_FALSE(Enabled(view, kPrev));
        EXPECT_TRUE(Enabled(view, kNext));
        EXPECT_TRUE(pm->Control(view, kNext).get("focus").as_bool());
        ExpectShows(view, docs[0], 1);
        Picture first = Shown(view);

        EXPECT_TRUE(pm->Click(view, kNext));
        ASSERT_TRUE(WaitPage(view, "Page 2" + of));
        EXPECT_TRUE(Enabled(view, kPrev));
        ExpectShows(view, docs[0], 2);
        EXPECT_GT(Compare(Shown(view), first).off_share, 0.005) << "page 2 looks like page 1";
        EXPECT_TRUE(pm->Key("end"));
        ASSERT_TRUE(WaitPage(view, "Page " + std::to_string(pages) + of));
        EXPECT_FALSE(Enabled(view, kNext));
        ExpectShows(view, docs[0], pages);
        EXPECT_TRUE(pm->Key("pgup"));
        ASSERT_TRUE(WaitPage(view, "Page " + std::to_string(pages - 1) + of));
        EXPECT_TRUE(pm->Key("home"));
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        EXPECT_TRUE(pm->Key("pgdn"));
        ASSERT_TRUE(WaitPage(view, "Page 2" + of));
        EXPECT_TRUE(pm->Click(view, kPrev));
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));

        // sized larger by its corner: the page is drawn again for the new size
        json::Value rc = RectOf(view);
        int right = int(rc.get("right").as_int()), bottom = int(rc.get("bottom").as_int());
        EXPECT_TRUE(pm->Drag(right - 2, bottom - 2, right + 150, bottom + 40));
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        Picture larger = Shown(view);
        EXPECT_GT(larger.width, first.width);
        ExpectShows(view, docs[0], 1);

        EXPECT_TRUE(pm->Key("esc"));
        EXPECT_TRUE(pm->WaitIdle());
        EXPECT_EQ(pm->FindWindowByTitle("View - " + c.name), 0);
        EXPECT_TRUE(pm->Click(pmdlg, kCancel));
        EXPECT_EQ(pm->Wait(), 0);
        pm.reset();
    }
}

// Open hands the delivered file to xdg-open as its one argument, from the Print Manager and from
// the View window; an xdg-open that fails, or none at all, is said in a message box.
TEST_F(View, OpenHandsTheDocumentToXdgOpen)
{
    std::vector<fs::path> docs = PrintOn("PDF Printer,PDF,PDF:", "it's a file.txt", 10);
    ASSERT_EQ(docs.size(), 1u);
    fs::path record = dir / "opened";

    ASSERT_NO_FATAL_FAILURE(OpenPrintManager(RecordingOpener(record, 0)));
    Select(0);
    EXPECT_TRUE(Enabled(pmdlg, kOpen));
    EXPECT_TRUE(pm->Click(pmdlg, kOpen));
    EXPECT_EQ(Recorded(record), "1\n" + docs[0].string() + "\n");
    fs::remove(record);
    int view = ViewSelected("View - it's a file.txt");
    ASSERT_NE(view, 0);
    EXPECT_TRUE(pm->Click(view, kOpenDoc));
    EXPECT_EQ(Recorded(record), "1\n" + docs[0].string() + "\n");
    EXPECT_TRUE(pm->Click(view, kCancel));
    pm->Stop();
    pm.reset();

    // the viewer fails: its status is told
    fs::remove(record);
    ASSERT_NO_FATAL_FAILURE(OpenPrintManager(RecordingOpener(record, 4)));
    Select(0);
    EXPECT_TRUE(pm->Click(pmdlg, kOpen));
    EXPECT_EQ(Recorded(record), "1\n" + docs[0].string() + "\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"xdg-open could not open " + docs[0].string() +
                                                ": the desktop could not open it."});
    pm->Stop();
    pm.reset();

    // no xdg-open on PATH at all
    fs::remove(record);
    fs::remove(dir / "bin" / "xdg-open");
    ASSERT_NO_FATAL_FAILURE(OpenPrintManager({{"PATH", (dir / "bin").string()}}));
    Select(0);
    EXPECT_TRUE(pm->Click(pmdlg, kOpen));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("xdg-open is not installed", 0), 0u) << boxes[0];
    EXPECT_FALSE(fs::exists(record));
}

// What View and Open offer for each kind of job: the image printer's pages and a kept job's
// spooled PDF are shown; a text printer's text is only opened; a document replaced since it was
// printed, one gone to a CUPS queue and one whose file is gone are neither, and the details say why.
TEST_F(View, OffersViewAndOpenOnlyForADocumentThatIsTheJobs)
{
    // the image printer: a PNG file a page
    std::vector<fs::path> pngs = PrintOn("Image Printer,PNGPRN,IMG:", "picture.txt", 150);
    ASSERT_GE(pngs.size(), 2u);
    std::string of = " of " + std::to_string(pngs.size());
    ASSERT_NO_FATAL_FAILURE(OpenPrintManager());
    Select(0);
    int view = ViewSelected("View - picture.txt");
    ASSERT_NE(view, 0);
    ASSERT_TRUE(WaitPage(view, "Page 1" + of));
    Picture page1 = Shown(view);
    EXPECT_GT(DarkPixels(page1), 200);
    EXPECT_TRUE(pm->Key("pgdn"));
    ASSERT_TRUE(WaitPage(view, "Page 2" + of));
    EXPECT_GT(Compare(Shown(view), page1).off_share, 0.005);
    pm->Stop();
    pm.reset();

    // a text printer's plain text: Open only
    std::vector<fs::path> texts = PrintOn("Text Printer,TTY,TXT:", "plain.txt", 5);
    ASSERT_EQ(texts.size(), 1u);
    // a PDF replaced since: neither
    std::vector<fs::path> pdfs = PrintOn("PDF Printer,PDF,PDF:", "replaced.txt", 5);
    ASSERT_EQ(pdfs.size(), 1u);
    fs::path kept_copy = dir / "kept.pdf";
    fs::copy_file(pdfs[0], kept_copy);
    std::ofstream(pdfs[0], std::ios::app) << "%% appended\n";

    // a CUPS job as the spooler leaves it, and a kept job with its spooled PDF
    setenv("OST_SPOOL_DIR", (dir / "run" / "ostrel" / "spool").c_str(), 1);
    print::JobRecord cups;
    cups.id = print::ClaimJob()->id;
    cups.document = "queued.txt";
    cups.device = "Office";
    cups.port = "CUPS:";
    cups.pages = 1;
    cups.state = "delivered";
    cups.delivered = "cups:office#12";
    ASSERT_TRUE(print::FinishJobRecord(cups));
    unsetenv("OST_SPOOL_DIR");
    std::ifstream copy(kept_copy, std::ios::binary);
    print::JobRecord kept = KeepJob("kept.txt", std::string(std::istreambuf_iterator<char>(copy), {}));

    ASSERT_NO_FATAL_FAILURE(OpenPrintManager());
    struct Case {
        std::string document;
        bool view, open;
        std::string says;
    };
    std::vector<Case> cases = {
        {"picture.txt", true, true, ""},
        {"plain.txt", false, true, ""},
        {"replaced.txt", false, false, pdfs[0].string() + " has been changed or replaced since it was printed."},
        {"queued.txt", false, false, "the CUPS queue office as job 12"},
        {"kept.txt", true, true, "Kept in " + kept.spool[0]},
    };
    json::Value list = pm->Control(pmdlg, kJobs);
    ASSERT_EQ(list.get("items").items().size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        Select(int(i));
        std::string details = TextOf(pmdlg, kDetails);
        SCOPED_TRACE(details);
        const Case& c = cases[i];
        EXPECT_NE(details.find(c.document), std::string::npos);
        EXPECT_NE(details.find(c.says), std::string::npos);
        EXPECT_EQ(Enabled(pmdlg, kView), c.view);
        EXPECT_EQ(Enabled(pmdlg, kOpen), c.open);
    }
    // the kept job's pages
    view = ViewSelected("View - kept.txt");
    ASSERT_NE(view, 0);
    ASSERT_TRUE(WaitPage(view, "Page 1 of 1"));
    ExpectShows(view, kept_copy, 1);
    EXPECT_TRUE(pm->Key("esc"));

    // a delivered file that has gone since the list was read: View says so
    Select(0);
    for (const fs::path& p : pngs)
        fs::remove(p);
    EXPECT_TRUE(pm->Click(pmdlg, kView));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The pages cannot be shown: " + pngs[0].string() + " is no longer there.");
    EXPECT_FALSE(Enabled(pmdlg, kView));
}

// A document of 4,000 pages: its last page is drawn as its renderer draws it. While a page takes
// long (a Ghostscript that never ends stands in for one) the window answers and says so, and the
// page asked for next comes at once, the slow one stopped.
TEST_F(View, StaysResponsiveOnALongDocument)
{
    for (const char* device : {"PDF Printer,PDF,PDF:", "PS Printer,PSCRIPT,PDF:"}) {
        SCOPED_TRACE(device);
        std::vector<fs::path> docs = PrintOn(device, "long.txt", 47 * 4000);
        ASSERT_EQ(docs.size(), 1u);
        int pages = PagesIn(docs[0]);
        ASSERT_GE(pages, 4000);
        std::string of = " of " + std::to_string(pages), last = "Page " + std::to_string(pages) + of;
        ASSERT_NO_FATAL_FAILURE(OpenPrintManager());
        SelectLast();
        int view = ViewSelected("View - long.txt");
        ASSERT_NE(view, 0);
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        EXPECT_TRUE(pm->Key("end"));
        ASSERT_TRUE(WaitPage(view, last));
        ExpectShows(view, docs[0], pages);
        pm->Stop();
        pm.reset();
        if (docs[0].extension() == ".pdf")
            continue;

        // every page but the first takes for ever
        fs::path slow = dir / "slow", pidfile = dir / "slow.pid";
        fs::create_directory(slow);
        std::string gs = e2e::Run("command -v gs");
        gs.erase(gs.find_last_not_of('\n') + 1);
        ASSERT_FALSE(gs.empty());
        std::ofstream(slow / "gs") << "#!/bin/sh\ncase \" $* \" in *\" -dFirstPage=1 \"*) exec " << gs
                                   << " \"$@\";; esac\necho $$ > '" << pidfile.string() << "'\nexec sleep 600\n";
        chmod((slow / "gs").c_str(), 0755);
        ASSERT_NO_FATAL_FAILURE(OpenPrintManager({{"PATH", slow.string() + ":" + std::getenv("PATH")}}));
        SelectLast();
        view = ViewSelected("View - long.txt");
        ASSERT_NE(view, 0);
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        EXPECT_TRUE(pm->Key("end"));
        for (int i = 0; i < 100 && !fs::exists(pidfile); i++)
            usleep(50000);
        ASSERT_TRUE(fs::exists(pidfile)) << "the last page was not asked for";
        EXPECT_TRUE(pm->WaitIdle());
        EXPECT_EQ(TextOf(view, kPageNo), "Drawing " + std::to_string(pages) + of);
        EXPECT_TRUE(pm->Key("home"));
        ASSERT_TRUE(WaitPage(view, "Page 1" + of));
        ExpectShows(view, docs[0], 1);
        pid_t stuck = 0;
        std::ifstream(pidfile) >> stuck;
        ASSERT_GT(stuck, 0);
        bool gone = false;
        for (int i = 0; i < 100 && !gone; i++, usleep(50000))
            gone = kill(stuck, 0) != 0;
        EXPECT_TRUE(gone) << "the page no longer wanted is still being drawn";
        if (!gone)
            kill(stuck, SIGKILL);
        pm->Stop();
        pm.reset();
    }
}

// A page that cannot be drawn, or a document that cannot be read, is said in the window, which
// stays open: PostScript without Ghostscript on PATH, and kept data that is no PDF but starts as one.
TEST_F(View, SaysWhyThePagesCannotBeShown)
{
    std::vector<fs::path> docs = PrintOn("PS Printer,PSCRIPT,PDF:", "nogs.txt", 10);
    ASSERT_EQ(docs.size(), 1u);
    KeepJob("broken.txt", "%PDF-1.5\nnot a document at all\n");

    ASSERT_NO_FATAL_FAILURE(OpenPrintManager({{"PATH", (dir / "bin").string()}}));
    Select(0);
    int view = ViewSelected("View - nogs.txt");
    ASSERT_NE(view, 0);
    ASSERT_TRUE(WaitPage(view, "Cannot draw 1 of 1"));
    EXPECT_FALSE(Enabled(view, kNext));
    EXPECT_TRUE(pm->Key("esc"));
    Select(1);
    view = ViewSelected("View - broken.txt");
    ASSERT_NE(view, 0);
    ASSERT_TRUE(WaitPage(view, "No pages"));
    EXPECT_FALSE(Enabled(view, kPrev));
    EXPECT_FALSE(Enabled(view, kNext));
    EXPECT_TRUE(Enabled(view, kOpenDoc));
    // the reason stands in the page area: it is not blank
    int hwnd = int(pm->Control(view, kPage).get("hwnd").as_int());
    Picture area;
    ASSERT_TRUE(pm->Capture(hwnd, (dir / "area.png").string()));
    ASSERT_TRUE(looktest::ReadPng((dir / "area.png").string(), area));
    int other = 0;
    for (int y = 0; y < area.height; y++)
        for (int x = 0; x < area.width; x++)
            other += area.At(x, y) != area.At(0, 0);
    EXPECT_GT(other, 100) << "no words in the page area";
    // closing the Print Manager closes its View window with it: its caption clicked brings it to
    // the top, then its Close button
    json::Value rc = RectOf(pmdlg);
    EXPECT_TRUE(pm->ClickAt(int(rc.get("left").as_int()) + 60, int(rc.get("top").as_int()) + 8));
    EXPECT_TRUE(pm->WaitIdle());
    json::Value windows = pm->Windows();
    ASSERT_FALSE(windows.items().empty());
    EXPECT_EQ(windows.items().front().get("hwnd").as_int(), pmdlg) << "the Print Manager is on top";
    EXPECT_TRUE(pm->Click(pmdlg, kCancel));
    EXPECT_EQ(pm->Wait(), 0);
}

}  // namespace
}  // namespace e2e
