// Fuzz target: decoding a dialog template from damaged resource data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/restable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // a copy of exactly the input's size, so that reading past it is caught
    std::vector<uint8_t> copy(data, data + size);
    auto t = kernel::DecodeDialog(copy.data(), copy.size());
    if (!t) return 0;
    // what decodes must encode back to data that decodes the same
    std::vector<uint8_t> again = kernel::EncodeDialog(*t);
    auto u = kernel::DecodeDialog(again.data(), again.size());
    if (!u || kernel::EncodeDialog(*u) != again) __builtin_trap();
    return 0;
}
