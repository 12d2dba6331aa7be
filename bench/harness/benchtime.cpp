// Times one command as a whole process and prints one line of figures:
//   benchtime [-o STDOUT_FILE] [-t TIMEOUT_S] COMMAND [ARGUMENTS...]
//   -> wall=S cpu=S peak_kb=K status=N
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/harness/process.h"

int main(int argc, char** argv) {
    std::string out;
    double timeout = 3600;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (!std::strcmp(argv[i], "-o")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "-t")) timeout = std::atof(argv[i + 1]);
        else break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: benchtime [-o STDOUT_FILE] [-t TIMEOUT_S] COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    std::vector<std::string> cmd(argv + i, argv + argc);
    auto p = bench::Process::Start(cmd, {}, out);
    if (!p.started()) {
        std::fprintf(stderr, "benchtime: cannot start %s\n", cmd[0].c_str());
        return 2;
    }
    bench::Usage u = p.Wait(timeout);
    std::printf("wall=%.4f cpu=%.4f peak_kb=%ld status=%d\n", u.wall, u.cpu, u.peak_kb, u.status);
    return u.status == 0 ? 0 : 1;
}
