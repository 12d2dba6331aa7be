// The drawing stage alone, on one thread: pages of mixed text (numbered lines, a line of tab runs
// every 7th, a UTF-8 line every 11th, as bench/compare.sh makes them) recorded into display lists
// as the PostScript and PDF devices record them, then drawn into page operators; no spooling.
//   build/testbin/drawbench [PAGES [ROUNDS [ps|pdf]]]   -> per format, the best round's ns per line
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/print/driver/pagesetup.h"
#include "platform/print/fonts/fonts.h"
#include "platform/print/pages/directdevice.h"
#include "platform/print/pages/pagedrawing.h"

namespace {

constexpr int kDistinctPages = 64;

struct Page {
    print::DisplayList list;
    int lines = 0;
};

// One page as the program draws it: a header, then the body's lines from `first` on, in the
// device's default font; a tab line in runs at the tab stops.
void Record(Page& page, const print::ScalableFont& font, int first, int per_page) {
    const TEXTMETRIC& tm = font.Metrics();
    int height = tm.tmHeight + tm.tmExternalLeading, left = 225, tab = 8 * tm.tmAveCharWidth;
    page.list.Clear();
    page.list.Clip(RECT{0, 0, 2330, 3357});
    page.list.Colors(RGB(0, 0, 0), RGB(255, 255, 255), TRANSPARENT);  // as the program prints
    page.list.Font(font);
    char buf[160];
    page.list.Text(left, 187, "                                 text-100MB                                  ");
    page.lines = 1;
    int y = 187 + 2 * height;
    for (int i = first; i < first + per_page; ++i, y += height, ++page.lines) {
        if (i % 11 == 0) {
            int n = std::snprintf(buf, sizeof buf, "%6d  Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, na\xC3\xAFve caf\xC3\xA9, "
                                  "\xC3\x86r\xC3\xB8sk\xC3\xB8" "bing \xE2\x80\x94 42 \xE2\x82\xAC", i);
            page.list.Text(left, y, std::string_view(buf, static_cast<size_t>(n)));
        } else if (i % 7 == 0) {
            int n = std::snprintf(buf, sizeof buf, "%6d", i);
            page.list.Text(left, y, std::string_view(buf, static_cast<size_t>(n)));
            page.list.Text(left + tab, y, "indented");
            page.list.Text(left + 3 * tab, y, "by");
            page.list.Text(left + 4 * tab, y, "tabs: the quick brown fox");
        } else {
            int n = std::snprintf(buf, sizeof buf, "%6d  The quick brown fox jumps over the lazy dog; 0123456789 and more words.", i);
            page.list.Text(left, y, std::string_view(buf, static_cast<size_t>(n)));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string only = argc > 3 ? argv[3] : "";
    print::PageSettings settings;  // A4, portrait, 300 dpi
    auto font = print::ScalableFont::Default(settings.dpi, settings.dpi);
    if (!font) {
        std::fprintf(stderr, "drawbench: no scalable font\n");
        return 1;
    }
    std::vector<Page> book(kDistinctPages);
    long lines = 0;
    for (int p = 0; p < kDistinctPages; ++p) Record(book[static_cast<size_t>(p)], *font, 1 + 47 * p, 47);
    for (int p = 0; p < pages; ++p) lines += book[static_cast<size_t>(p % kDistinctPages)].lines;

    struct Format {
        const char* name;
        print::DirectDevice::MakeWriter make;
        const char* key;
    } formats[] = {{"PostScript", print::MakePostScriptWriter, "ps"}, {"PDF", print::MakePdfWriter, "pdf"}};
    for (const Format& f : formats) {
        if (!only.empty() && only != f.key) continue;
        double best = 1e300;
        size_t bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            // A document of its own each round: its fonts and codes start afresh.
            auto writer = f.make(settings);
            print::PageDrawing drawing(*writer, print::PaperSize(settings).y);
            bytes = 0;
            auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < pages; ++p) bytes += drawing.Draw(book[static_cast<size_t>(p % kDistinctPages)].list).size();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = std::min(best, s);
        }
        std::printf("%-10s %d pages, %ld lines, %.1f MB of operators: best of %d %.3f s, %.1f ns a line\n", f.name, pages, lines,
                    static_cast<double>(bytes) / 1e6, rounds, best, best * 1e9 / static_cast<double>(lines));
    }
    return 0;
}
