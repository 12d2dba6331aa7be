// ost_rc's output: a C++ file that defines the module's resource table.
#include <cstdio>

#include "platform/tools/rc/rc.h"

namespace rc {
namespace {

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F || c == '?') {  // '?' avoids trigraphs
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string EmitCpp(const std::vector<Resource>& resources, const std::string& script) {
    std::string out;
    out += "// Resources compiled by ost_rc from " + script + "; do not edit.\n";
    out +=
        "#ifndef OST_RESOURCE_TYPES\n#define OST_RESOURCE_TYPES\n"
        "struct ost_resource_entry {\n    const char* type_name;\n    unsigned type_id;\n    const char* name;\n"
        "    unsigned id;\n    const unsigned char* data;\n    unsigned long size;\n};\n"
        "struct ost_resource_directory {\n    unsigned version;\n    unsigned count;\n"
        "    const ost_resource_entry* entries;\n};\n#endif\n\nnamespace {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const auto& d = resources[i].data;
        out += "const unsigned char ost_res_" + std::to_string(i) + "[" + std::to_string(d.size() + 1) + "] = {";
        for (size_t j = 0; j < d.size(); ++j) {
            if (j % 16 == 0) out += "\n   ";
            char buf[8];
            std::snprintf(buf, sizeof buf, " %u,", d[j]);
            out += buf;
        }
        out += " 0};\n";  // a terminator past the data keeps empty arrays legal
    }
    if (!resources.empty()) {
        out += "const ost_resource_entry ost_res_entries[] = {\n";
        for (size_t i = 0; i < resources.size(); ++i) {
            const auto& r = resources[i];
            out += "    {" + (r.type_name.empty() ? std::string("nullptr") : Quote(r.type_name)) + ", " +
                   std::to_string(r.type_id) + "u, " + (r.name.empty() ? std::string("nullptr") : Quote(r.name)) +
                   ", " + std::to_string(r.id) + "u, ost_res_" + std::to_string(i) + ", " +
                   std::to_string(r.data.size()) + "ul},\n";
        }
        out += "};\n";
    }
    out += "const ost_resource_directory ost_res_directory = {1u, " + std::to_string(resources.size()) + "u, " +
           (resources.empty() ? "nullptr" : "ost_res_entries") + "};\n";
    out += "}  // namespace\n\n";
    // A function, not a variable: the program and every module define one of this name.
    out += "extern \"C\" __attribute__((visibility(\"default\"))) const ost_resource_directory* ost_resource_table(void) {\n"
           "    return &ost_res_directory;\n}\n";
    return out;
}

}  // namespace rc
