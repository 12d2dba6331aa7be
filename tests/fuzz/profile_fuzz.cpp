// Fuzz target: the profile reader and editor on arbitrary WIN.INI text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& section : kernel::profile::SectionNames(text))
        for (const std::string& key : kernel::profile::KeyNames(text, section)) {
            // every key it lists must be found, and setting it again must keep it found
            if (!kernel::profile::FindValue(text, section, key)) __builtin_trap();
            std::string edited = kernel::profile::SetValue(text, section, key.c_str(), "x");
            auto v = kernel::profile::FindValue(edited, section, key);
            if (!v || *v != "x") __builtin_trap();
        }
    std::string added = kernel::profile::SetValue(text, "fuzz", "key", "value");
    auto v = kernel::profile::FindValue(added, "fuzz", "key");
    if (!v || *v != "value") __builtin_trap();
    kernel::profile::SetValue(text, "windows", nullptr, nullptr);
    return 0;
}
