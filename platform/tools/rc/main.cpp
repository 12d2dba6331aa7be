// ost_rc SCRIPT.rc -o OUT.cpp: compiles a resource script into C++ data for the kernel to find.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/tools/rc/rc.h"

int main(int argc, char** argv) {
    std::string script, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (script.empty())
            script = argv[i];
        else
            script.clear(), i = argc;
    }
    if (script.empty() || out.empty()) {
        std::fprintf(stderr, "usage: ost_rc SCRIPT.rc -o OUTPUT.cpp\n");
        return 2;
    }
    std::string code;
    try {
        code = rc::EmitCpp(rc::CompileScript(script), script);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Written beside and renamed, so a failed run never leaves a half file for the build.
    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f << code;
        if (!f.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", out.c_str());
        return 1;
    }
    return 0;
}
