// The fixture of the View and Open tests: jobs printed by the real program to a folder, the Print
// Manager started on them, and the pages its View window shows set against the same pages
// rasterised by poppler or Ghostscript.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "platform/print/spool/spooldir.h"
#include "tests/system/e2e/ostrel.h"
#include "tests/system/look/picture.h"

namespace e2e {

using looktest::Picture;

inline constexpr int kCancel = 2, kJobs = 100, kDetails = 103, kView = 104, kOpen = 105;
inline constexpr int kPrev = 200, kNext = 201, kOpenDoc = 202, kPageNo = 203, kPage = 204;

inline std::string Lines(int n, const std::string& word)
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

inline Difference Compare(const Picture& a, const Picture& b)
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

inline int DarkPixels(const Picture& p)
{
    int n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3)
        n += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] < 3 * 128;
    return n;
}

// The page inside its frame: the box of what is not the area's background, less the frame.
inline Picture PageOf(const Picture& area)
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
inline int PagesIn(const fs::path& doc)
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
        UsePrinter("PDF Printer,PDF,PDF:");
        fs::create_directory(dir / "bin");
    }

    // The printers of the end-to-end tests and a PostScript one, on A4, that one the default
    // (device=NAME,DRIVER,PORT).
    void UsePrinter(const std::string& device)
    {
        std::string profile = Profile(Out(), device);
        profile.insert(profile.find("Text Printer=TTY"), "PS Printer=PSCRIPT,PDF:\n");
        profile += "[PDF Printer]\nPaper=9\n[PS Printer]\nPaper=9\n";
        WriteProfile(profile);
    }

    void TearDown() override
    {
        if (pm)
            pm->Kill();
        pm.reset();
        Ostrel::TearDown();
    }

    // Prints a file of `lines` lines through the program on that printer; the files it added to
    // the output folder.
    std::vector<fs::path> PrintOn(const std::string& device, const std::string& name, int lines)
    {
        UsePrinter(device);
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

    // A failed delivery as the spooler leaves one, `data` kept in the spool folder as its document.
    print::JobRecord KeepJob(const std::string& document, const std::string& data)
    {
        setenv("OST_SPOOL_DIR", (dir / "run" / "ostrel" / "spool").c_str(), 1);
        print::JobRecord kept;
        kept.id = print::ClaimJob()->id;
        kept.document = document;
        kept.device = "PDF Printer";
        kept.port = "PDF:";
        kept.pages = 1;
        kept.state = "failed";
        kept.error = "the folder is gone";
        kept.spool.push_back(print::SpoolFileName(kept.id, 0));
        std::ofstream(kept.spool[0], std::ios::binary) << data;
        EXPECT_TRUE(print::WriteJobRecord(kept));
        print::ReleaseJob(kept.id);
        unsetenv("OST_SPOOL_DIR");
        return kept;
    }

    void OpenPrintManager(Program::Env more = {})
    {
        pm = Program::Start("win", {"printman"}, Env(more));
        ASSERT_TRUE(pm->connected()) << pm->error();
        pmdlg = pm->WaitWindow("Print Manager");
        ASSERT_NE(pmdlg, 0);
        ASSERT_TRUE(pm->WaitIdle());
    }

    // Selects the last job of the list, or the n-th (from 0).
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

    // A window's rect in the Print Manager's "windows" answer.
    json::Value RectOf(int hwnd)
    {
        json::Value windows = pm->Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == hwnd)
                return w.get("rect");
        return {};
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
            if (!texts.empty()) {
                pm->WaitIdle();  // what the program does once its box is answered
                break;
            }
            usleep(50000);
        }
        return texts;
    }

    std::unique_ptr<Program> pm;
    int pmdlg = 0;
};

}  // namespace e2e
