// The kernel's view of global memory blocks for other layers: which block a pointer points into.
#pragma once

#include <cstddef>
#include <optional>

#include "win/types.h"

namespace kernel {

struct GlobalSpan {
    HGLOBAL handle;
    size_t offset;  // of the pointer from the start of the block
    size_t size;    // of the whole block (GlobalSize)
    unsigned char* base;
};

// The live global block that p points into (a pointer one past the end does not count), or
// nullopt. Used to carry a block along with a message that passes a pointer into it.
std::optional<GlobalSpan> FindGlobalBlock(const void* p);

}  // namespace kernel
