// The kernel's module registry for other kernel files: the resource table of a module.
#pragma once

#include <string>

#include "platform/kernel/restable.h"
#include "win/types.h"

namespace kernel {

// The table a module defines, or nullptr when it has none or the handle is not a module.
// inst 0 means the program itself.
const ost_resource_directory* ModuleResources(HINSTANCE inst);

// Why the last LoadLibrary failed (the loader's message), for diagnostics.
std::string LastModuleError();

}  // namespace kernel
