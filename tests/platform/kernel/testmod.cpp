// A module for the loader tests: exports by name and calls back into the layer.
#include "win/kernel.h"

extern "C" __attribute__((visibility("default"))) HGLOBAL TestAllocate(DWORD bytes) {
    return GlobalAlloc(GHND, bytes);
}

extern "C" __attribute__((visibility("default"))) int TestUsage(void) { return GetModuleUsage(GetModuleHandle("TESTMOD")); }
