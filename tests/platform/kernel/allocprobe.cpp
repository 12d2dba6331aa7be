// A program for the fault-injection test: prints which of its allocations succeeded, so a test
// can check what WIN_FAIL_ALLOC does to a process started with it.
#include <cstdio>

#include "win/kernel.h"

int main() {
    HGLOBAL g1 = GlobalAlloc(GHND, 16);
    HLOCAL l1 = LocalAlloc(LHND, 16);
    HGLOBAL g2 = GlobalAlloc(GHND, 16);
    FARPROC p = MakeProcInstance(reinterpret_cast<FARPROC>(&GetVersion), 0);
    std::printf("%d%d%d%d\n", g1 != 0, l1 != 0, g2 != 0, p != nullptr);
    return 0;
}
