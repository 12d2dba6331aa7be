// Fuzz target: the automation request parser (one JSON line from the socket), and the text of
// answers, which leaves as valid UTF-8 whatever bytes it held.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/codepage.h"
#include "platform/kernel/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    // valid UTF-8 passes unchanged, so converting twice changes nothing more
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
    std::string utf8 = kernel::AnsiToUtf8(line);
    if (kernel::AnsiToUtf8(utf8) != utf8) __builtin_trap();
    std::string error;
    auto v = json::parse(line, &error);
    if (!v) return 0;
    // what parses must print as text that parses to the same value
    std::string text = v->dump();
    auto again = json::parse(text, &error);
    if (!again || again->dump() != text) __builtin_trap();
    // the fields the request dispatcher reads
    v->get("op").as_string();
    v->get("hwnd").as_int();
    v->get("id").as_int();
    for (auto& item : v->get("keys").items()) item.as_string();
    return 0;
}
