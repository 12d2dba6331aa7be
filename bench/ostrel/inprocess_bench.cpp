// Benchmark: prints a large text file through the main dialog's Ok, as a user would, and reports
// pages per second and peak memory.  program_print_bench [LINES] [FILE] [DRIVER (PDF by default)]
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

/* The shell's values, which WinMain owns in the program; the main dialog runs here without it. */
HINSTANCE hInstMain;
HINSTANCE hLibrary;
char szFileName[151];

int main(int argc, char** argv)
{
    long lines = argc > 1 ? atol(argv[1]) : 100000;
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/ostrel-bench-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    std::filesystem::create_directory(dir / "out");
    // An empty FILE argument also selects the generated text, so a driver can be named without a
    // file. LINES matters only for that generated text.
    std::string file = argc > 2 && argv[2][0] ? argv[2] : (dir / "big.txt").string();
    std::string driver = argc > 3 ? argv[3] : "PDF";
    if (file == (dir / "big.txt").string()) {
        std::ofstream out(file);
        for (long i = 1; i <= lines; i++)
            out << "Line " << i << "\tof a long text file, with a tab and some words to fill it out.\n";
    }
    // The temporary stream is closed at the end of the statement, so the profile is complete
    // before WINDIR points to it.
    std::ofstream(dir / "WIN.INI") << "[windows]\ndevice=Bench," << driver << ",BENCH:\n[devices]\nBench=" << driver
                                   << ",BENCH:\n"
                                   << "[ports]\nBENCH:=dir:" << (dir / "out").string() << "\n";
    setenv("WINDIR", dir.c_str(), 1);
    setenv("WIN_DISPLAY", "headless", 1);
    if (const char* bin = getenv("OST_BIN_DIR"))
        setenv("WIN_SYSTEM_DIR", bin, 1);

    HWND hDlg = CreateDialog(0, "PrintFile", 0, MAINDLGPROC);
    if (!hDlg) {
        fprintf(stderr, "no main dialog\n");
        return 1;
    }
    MSG msg;
    // Messages left over from creating the dialog are handled here, outside the timed part.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    SetDlgItemText(hDlg, IDC_QUEUE, file.c_str());

    auto start = std::chrono::steady_clock::now();
    uint32_t pages = 0;
    // SendMessage returns only when the dialog procedure has handled the click, so the clock
    // covers that whole call and nPage is read after it.
    SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    pages = printJob.nPage;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // Adds up what landed in the port's output directory. The exit status needs both pages and
    // bytes, so a count of pages with nothing delivered is a failure.
    uintmax_t bytes = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "out"))
        bytes += std::filesystem::file_size(e.path());
    // Linux gives ru_maxrss in kilobytes: 204800 prints as 200 MB.
    printf("%u pages in %.3f s: %.0f pages/s; peak memory %ld MB; %s %ju bytes\n", pages, seconds, pages / seconds,
           ru.ru_maxrss / 1024, driver.c_str(), bytes);
    DestroyWindow(hDlg);
    // Comes after the sizes are read, as the output lies in this directory.
    std::filesystem::remove_all(dir);
    return pages > 0 && bytes > 0 ? 0 : 1;
}
