// The win command: runs a program of the layer inside a session.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "session/programpath.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: win PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::string name = argv[1];
    char cwd[4096];
    std::vector<std::string> dirs;
    if (getcwd(cwd, sizeof cwd)) dirs.push_back(cwd);
    dirs.push_back(session::ProgramDirectory());
    for (auto& d : session::PathDirectories()) dirs.push_back(d);

    auto path = session::FindProgram(name, dirs);
    if (!path) {
        std::fprintf(stderr, "win: %s: no such program\n", name.c_str());
        return 127;
    }
    if (setenv("WIN_SESSION", "1", 1) != 0) {
        std::fprintf(stderr, "win: %s: cannot start: %s\n", name.c_str(), std::strerror(errno));
        return 126;
    }
    std::vector<char*> args;
    args.push_back(path->data());
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    // the program replaces win, so its exit status is win's
    execv(path->c_str(), args.data());
    std::fprintf(stderr, "win: %s: cannot start: %s\n", path->c_str(), std::strerror(errno));
    return 126;
}
