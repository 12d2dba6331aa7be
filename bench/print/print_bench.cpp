// Printing throughput of the page drivers through CreateDC, TextOut and the escapes, spooling and
// delivery included.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/gdi.h"
#include "win/print.h"

// Prints the same 60-line page over and over through each of three drivers and reports pages per
// second for each. The profile and spool settings go into the environment before the first
// CreateDC. For each driver the clock runs from STARTDOC to the return of ENDDOC, leaving out
// creation of the device context and the metrics query. A missing driver ends the run with status
// 1.
int main(int argc, char** argv) {
    int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    char tmpl[] = "/tmp/printbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::ofstream(dir + "/WIN.INI") << "[ports]\nOUT:=dir:" << dir << "/out\n";
    setenv("WINDIR", dir.c_str(), 1);
    setenv("OST_SPOOL_DIR", (dir + "/spool").c_str(), 1);
    std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times; Grüße.";
    for (const char* driver : {"PDF", "PSCRIPT", "TTY"}) {
        HDC dc = CreateDC(driver, "Bench", "OUT:", nullptr);
        if (!dc) {
            std::fprintf(stderr, "printbench: no %s driver\n", driver);
            return 1;
        }
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        auto start = std::chrono::steady_clock::now();
        Escape(dc, STARTDOC, 5, "bench", nullptr);
        for (int p = 0; p < pages; ++p) {
            for (int l = 0; l < 60; ++l) TextOut(dc, 0, l * tm.tmHeight, line.c_str(), static_cast<int>(line.size()));
            Escape(dc, NEWFRAME, 0, nullptr, nullptr);
        }
        int r = Escape(dc, ENDDOC, 0, nullptr, nullptr);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        DeleteDC(dc);
        rusage ru{};
        // The peak belongs to the process so far, not to one driver: if PDF reached 80 MB, the
        // later lines show at least 80.
        getrusage(RUSAGE_SELF, &ru);
        std::printf("%-8s %6d pages  %8.0f pages/s  peak %ld MB%s\n", driver, pages, pages / s, ru.ru_maxrss / 1024,
                    r > 0 ? "" : "  (ENDDOC failed)");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
