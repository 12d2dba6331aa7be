// Small kernel services for other layers: the beep handler, procedure instance bookkeeping, the
// layer's directories and its own modules.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace kernel {

// The display layer plays MessageBeep through this; without a handler a beep is only recorded.
void SetBeepHandler(std::function<void(UINT type)> handler);

// Procedure instances made and not yet freed, and whether proc is one of them.
int LiveProcInstanceCount();
bool IsProcInstance(FARPROC proc);

// The directory of drivers and the layer's programs: $WIN_SYSTEM_DIR, else the directory holding
// the kernel library.
std::string SystemDirectory();
// The directory of the running program's executable.
std::string ProgramDirectory();

// The function `entry` of the layer's module `file`, found in the directory of the library that
// holds `beside` and loaded on first use, for the rest of the process. Null when the module
// cannot be loaded or lacks the entry, with the loader's reason in *why.
void* LayerModuleEntry(const char* file, const char* entry, const void* beside, std::string* why);

}  // namespace kernel
