// The Print Manager's View and Open, end to end: jobs printed by the real program through the PDF,
// PostScript and image drivers to a folder, their pages shown in the View window (captured and
// set against the same page rasterised by poppler or Ghostscript), turned with the buttons and
// keys, and handed to a recording xdg-open; and the jobs that have no document to show.
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "platform/print/spool/spooldir.h"
#include "tests/system/e2e/ostrel.h"
#include "tests/system/look/picture.h"

namespace e2e {
namespace {

using looktest::Picture;

constexpr int kCancel = 2, kJobs = 100, kDetails = 103, kView = 104, kOpen = 105;
constexpr int kPrev = 200, kNext = 201, kOpenDoc = 202, kPageNo = 203, kPage = 204;

std::string Lines(int n, const std::string& word)
{
    std::string s;
    for (int i = 1; i <= n; i++)
        s += word + " " + std::to_string(i) + " " + std::string(i * 7 % 50, '#') + "\n";
    return s;
}

// How far two pictures of one size differ: the pixels that differ at all, and the share of them off
// by more than a quarter of the range in some channel.
struct Difference {
    size_t differing = SIZE_MAX;
    double off_share = 1;
};

Difference Compare(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return {};
    Difference d{0, 0};
    size_t off = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; c++)
            worst = std::max(worst, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        d.differing += worst > 0;
        off += worst > 64;
    }
    d.off_share = double(off) / (a.rgb.size() / 3);
    return d;
}

int DarkPixels(const Picture& p)
{
    int n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3)
        n += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] < 3 * 128;
    return n;
}

// The page inside its frame: the box of what is not the area's background, less the frame.
Picture PageOf(const Picture& area)
{
    uint32_t back = area.At(0, 0);
    int x0 = area.width, y0 = area.height, x1 = -1, y1 = -1;
    for (int y = 0; y < area.height; y++)
        for (int x = 0; x < area.width; x++)
            if (area.At(x, y) != back) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    Picture page;
    if (x1 - x0 < 3 || y1 - y0 < 3)
        return page;
    page.width = x1 - x0 - 1;
    page.height = y1 - y0 - 1;
    for (int y = y0 + 1; y < y1; y++)
        page.rgb.insert(page.rgb.end(), area.rgb.begin() + (size_t(y) * area.width + x0 + 1) * 3,
                        area.rgb.begin() + (size_t(y) * area.width + x1) * 3);
    return page;
}

// The pages of a PDF (by poppler) or PostScript document (its page comments).
int PagesIn(const fs::path& doc)
{
    if (doc.extension() == ".pdf")
        return PdfPages(doc);
    std::ifstream in(doc);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind("%%Page:", 0) == 0;
    return n;
}

class View : public Ostrel {
protected:
    void SetUp() override
    {
        Ostrel::SetUp();
        std::string profile = Profile(Out());
        profile.insert(profile.find("Text Printer=TTY"), "PS Printer=PSCRIPT,PDF:\n");
        profile += "[PDF Printer]\nPaper=9\n[PS Printer]\nPaper=9\n";
        WriteProfile(profile);
        fs::create_directory(dir / "bin");
    }

    void TearDown() override
    {
        if (pm)
            pm->Kill();
        pm.reset();
        Ostrel::TearDown();
    }

    // Prints a file of `lines` lines through the program on that printer (device=NAME,DRIVER,PORT);
    // the files it added to the output folder.
    std::vector<fs::path> PrintOn(const std::string& device, const std::string& name, int lines)
    {
        std::string profile = Profile(Out(), device);
        profile.insert(profile.find("Text Printer=TTY"), "PS Printer=PSCRIPT,PDF:\n");
        profile += "[PDF Printer]\nPaper=9\n[PS Printer]\nPaper=9\n";
        WriteProfile(profile);
        std::vector<fs::path> before = Printed();
        std::string file = WriteText(name, Lines(lines, name));
        Launch({file});
        app->Click(dlg, 1);
        std::vector<json::Value> events;
        EXPECT_TRUE(AnswerBoxes(events).empty());
        app->Stop();
        app.reset();
        std::vector<fs::path> added;
        for (const fs::path& p : Printed())
            if (std::find(before.begin(), before.end(), p) == before.end())
                added.push_back(p);
        return added;
    }

    void OpenPrintManager(Program::Env more = {})
    {
        pm = Program::Start("win", {"printman"}, Env(more));
        ASSERT_TRUE(pm->connected()) << pm->error();
        pmdlg = pm->WaitWindow("Print Manager");
        ASSERT_NE(pmdlg, 0);
        ASSERT_TRUE(pm->WaitIdle());
    }

    // Selects the n-th job of the list (from 0), or the last.
    void SelectLast()
    {
        pm->Key("alt+j");
        pm->Key("end");
        ASSERT_TRUE(pm->WaitIdle());
    }
    void Select(int n)
    {
        pm->Key("alt+j");
        pm->Key("home");
        for (int i = 0; i < n; i++)
            pm->Key("down");
        ASSERT_TRUE(pm->WaitIdle());
    }

    bool Enabled(int hwnd, int id) { return pm->Control(hwnd, id).get("enabled").as_bool(); }
    std::string TextOf(int hwnd, int id) { return pm->Control(hwnd, id).get("text").as_string(); }

    // The View window of the selected job, opened with its button.
    int ViewSelected(const std::string& title)
    {
        EXPECT_TRUE(Enabled(pmdlg, kView));
        EXPECT_TRUE(pm->Click(pmdlg, kView));
        return pm->WaitWindow(title);
    }

    // Waits until the window says it shows that page; false when it never does.
    bool WaitPage(int view, const std::string& status)
    {
        for (int i = 0; i < 300; i++) {
            pm->WaitIdle();
            if (TextOf(view, kPageNo) == status)
                return true;
            usleep(50000);
        }
        ADD_FAILURE() << "the View window says \"" << TextOf(view, kPageNo) << "\", not \"" << status << "\"";
        return false;
    }

    // The page as the View window shows it, cut out of the capture of its page area.
    Picture Shown(int view)
    {
        Picture area;
        int hwnd = int(pm->Control(view, kPage).get("hwnd").as_int());
        std::string png = (dir / "area.png").string();
        EXPECT_TRUE(pm->Capture(hwnd, png));
        EXPECT_TRUE(looktest::ReadPng(png, area));
        return PageOf(area);
    }

    // The same page rasterised to that size by poppler (PDF) or Ghostscript (PostScript).
    Picture Reference(const fs::path& doc, int page, int w, int h)
    {
        std::string out = (dir / "reference").string();
        std::string n = std::to_string(page), size = std::to_string(w) + "x" + std::to_string(h);
        if (doc.extension() == ".pdf") {
            e2e::Run("pdftoppm -png -singlefile -f " + n + " -l " + n + " -scale-to-x " + std::to_string(w) + " -scale-to-y " +
                std::to_string(h) + " '" + doc.string() + "' '" + out + "' 2>&1");
        } else {
            // the page's box as the document's header gives it
            double bw = 0, bh = 0;
            std::ifstream in(doc);
            for (std::string line; std::getline(in, line) && line != "%%EndComments";)
                if (line.rfind("%%BoundingBox: 0 0 ", 0) == 0)
                    std::sscanf(line.c_str() + 19, "%lf %lf", &bw, &bh);
            EXPECT_GT(bw * bh, 0) << "no page box in " << doc;
            char res[64];
            std::snprintf(res, sizeof res, "-r%.4fx%.4f", w * 72.0 / bw, h * 72.0 / bh);
            e2e::Run(std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m ") + res + " -g" + size +
                " -dFIXEDMEDIA -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -dFirstPage=" + n + " -dLastPage=" + n +
                " -sOutputFile='" + out + ".png' '" + doc.string() + "' 2>&1");
        }
        Picture p;
        EXPECT_TRUE(looktest::ReadPng(out + ".png", p)) << "no reference of page " << page << " of " << doc;
        fs::remove(out + ".png");
        return p;
    }

    // The View window shows page `page` of `doc` exactly as the reference renderer draws it.
    void ExpectShows(int view, const fs::path& doc, int page)
    {
        Picture shown = Shown(view);
        ASSERT_GT(shown.width, 100) << "no page in the View window";
        // fitted with the page's shape kept
        EXPECT_NEAR(double(shown.height) / shown.width, 842.0 / 595, 0.01);
        Picture ref = Reference(doc, page, shown.width, shown.height);
        EXPECT_GT(DarkPixels(ref), 100) << "page " << page << " of the reference has no text";
        // The same library at the same resolution draws the same pixels: any difference is the
        // window's (stretched, shifted, colours swapped, another page).
        EXPECT_EQ(Compare(shown, ref).differing, 0u) << "page " << page;
    }

    // A recording xdg-open first on PATH: it writes its arguments to `record` and ends with `status`.
    Program::Env RecordingOpener(const fs::path& record, int status)
    {
        fs::path script = dir / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\nexit " << status
                              << "\n";
        chmod(script.c_str(), 0755);
        return {{"PATH", (dir / "bin").string() + ":" + std::getenv("PATH")}};
    }

    std::string Recorded(const fs::path& record)
    {
        for (int i = 0; i < 100 && !fs::exists(record); i++)
            usleep(50000);
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The message boxes shown since the last look, each answered.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (int round = 0; round < 20; round++) {
            pm->WaitIdle();
            json::Value all = pm->Events();
            for (auto& e : all.items())
                if (e.get("type").as_string() == "messagebox") {
                    texts.push_back(e.get("text").as_string());
                    pm->Key("enter");
                }
            if (!texts.empty())
                break;
            usleep(50000);
        }
        return texts;
    }

    std::unique_ptr<Program> pm;
    int pmdlg = 0;
};

// A PDF and a PostScript document of three pages: View shows each page as poppler and Ghostscript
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
        json::Value rc;
        json::Value windows = pm->Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == view)
                rc = w.get("rect");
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

    // a CUPS job and a kept job with its spooled PDF, as the spooler leaves them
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
    print::JobRecord kept;
    kept.id = print::ClaimJob()->id;
    kept.document = "kept.txt";
    kept.device = "PDF Printer";
    kept.port = "PDF:";
    kept.pages = 1;
    kept.state = "failed";
    kept.error = "the folder is gone";
    kept.spool.push_back(print::SpoolFileName(kept.id, 0));
    fs::copy_file(kept_copy, kept.spool[0]);
    ASSERT_TRUE(print::WriteJobRecord(kept));
    print::ReleaseJob(kept.id);
    unsetenv("OST_SPOOL_DIR");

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

}  // namespace
}  // namespace e2e
