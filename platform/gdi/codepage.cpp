// The layer's code page for text output: decoded by the kernel.
#include "gdi/dcstate.h"
#include "kernel/codepage.h"

namespace gdi {

std::u32string DecodeText(std::string_view s) { return kernel::DecodeAnsi(s); }

}  // namespace gdi
