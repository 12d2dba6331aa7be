// The layer's code page for text output: decoded by the kernel.
#include "platform/gdi/dcstate.h"
#include "platform/kernel/codepage.h"

namespace gdi {

std::u32string DecodeText(std::string_view s) { return kernel::DecodeAnsi(s); }

}  // namespace gdi
