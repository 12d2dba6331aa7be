// One measured run of `ostrel` under `win`, headless: start to main dialog, then either printing
// the file with Ok or a second start handing its file over. Prints one line of key=value figures.
//
//   ostrelbench print DRIVER FILE OUTDIR     (PDF, PSCRIPT, TTY ...)
//   ostrelbench handoff FILE
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/program.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ost::test::Program;

namespace {

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// User plus system seconds of a running process.
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t at = s.rfind(')');
    if (at == std::string::npos) return 0;
    std::istringstream in(s.substr(at + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

// Peak resident memory of a running process, in kB.
long PeakKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "ostrelbench: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "print" && argc == 5) || (mode == "handoff" && argc == 3)))
        return Fail("usage: ostrelbench print DRIVER FILE OUTDIR | handoff FILE");
    std::string driver = mode == "print" ? argv[2] : "PDF";
    std::string file = mode == "print" ? argv[3] : argv[2];
    std::string out = mode == "print" ? argv[4] : "/dev/null";

    char tmpl[] = "/tmp/ostrelbench-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "windows");
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "spool");
    chmod((dir / "run").c_str(), 0700);
    ost::test::WriteWinIni((dir / "windows").string(),
                           "[windows]\ndevice=Bench," + driver + ",OUT:\n[devices]\nBench=" + driver +
                               ",OUT:\n[ports]\nOUT:=dir:" + out + "\n");
    Program::Env env = {{"WINDIR", (dir / "windows").string()},
                        {"XDG_RUNTIME_DIR", (dir / "run").string()},
                        {"OST_SPOOL_DIR", (dir / "spool").string()},
                        {"SDL_AUDIODRIVER", "dummy"}};

    int rc = 0;
    {
        auto started = Clock::now();
        auto app = Program::Start("win", {"ostrel", file}, env);
        if (!app->connected()) return Fail(app->error());
        int dlg = app->WaitWindow("Print File", 20000);
        if (!dlg) return Fail("no main dialog");
        double startup = Since(started);
        app->WaitIdle();
        app->Events();

        if (mode == "handoff") {
            auto t = Clock::now();
            auto second = Program::Start("win", {"ostrel", file}, env, 5000);
            bool arrived = false;
            while (!arrived && Since(t) < 20)
                arrived = app->Control(dlg, 2079).get("text").as_string() == "2";
            double roundtrip = Since(t);
            second->Wait(5000);
            if (!arrived) return Fail("the handed-off entry never arrived");
            std::printf("startup=%.4f handoff=%.4f\n", startup, roundtrip);
        } else {
            double cpu0 = CpuSeconds(app->pid());
            auto t = Clock::now();
            app->Click(dlg, 1);
            std::string status, error;
            long pages = 0;
            while (status.empty() && Since(t) < 600) {
                json::Value events = app->Events();
                for (auto& e : events.items()) {
                    std::string type = e.get("type").as_string();
                    if (type == "printjob" && e.get("status").as_string() != "spooling") {
                        status = e.get("status").as_string();
                        pages = e.get("pages").as_int();
                    } else if (type == "messagebox") {
                        error += e.get("text").as_string() + "; ";
                        app->Key("enter");
                        if (e.get("text").as_string().rfind("Cannot print", 0) == 0) status = "failed";
                    }
                }
                if (status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            double wall = Since(t);
            double cpu = CpuSeconds(app->pid()) - cpu0;
            long peak = PeakKb(app->pid());
            if (status != "delivered") rc = Fail("job " + (status.empty() ? "timed out" : status) + " " + error);
            std::printf("startup=%.4f pages=%ld wall=%.4f cpu=%.4f peak_kb=%ld\n", startup, pages, wall, cpu, peak);
        }
        app->Stop();
    }
    fs::remove_all(dir);
    return rc;
}
