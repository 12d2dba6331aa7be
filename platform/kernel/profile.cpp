// Reading and editing profile text: the line grammar of WIN.INI over a string.
#include "platform/kernel/profile.h"

#include <set>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace kernel::profile {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (Blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // section or key name
    std::string_view value;  // entry value
    size_t begin = 0, end = 0;  // byte range in the text, end past the line feed (if any)
};

// A NUL byte in a damaged file ends a line like a line feed, so names never hold one.
std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find_first_of(std::string_view("\n\0", 2), at);
        size_t next = stop == std::string_view::npos ? text.size() : stop + 1;
        Line l;
        l.begin = at;
        l.end = next;
        std::string_view s = Trim(text.substr(at, (stop == std::string_view::npos ? text.size() : stop) - at));
        if (!s.empty() && s[0] == '[') {
            size_t close = s.find(']');
            l.kind = Line::Section;
            l.name = Trim(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else if (!s.empty() && s[0] != ';') {
            size_t eq = s.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                l.kind = Line::Entry;
                l.name = Trim(s.substr(0, eq));
                l.value = Trim(s.substr(eq + 1));
                if (l.name.empty()) l.kind = Line::Other;
            }
        }
        lines.push_back(l);
        at = next;
    }
    return lines;
}

bool Same(std::string_view a, std::string_view b) { return SameNameIgnoringCase(a, b); }

// A name in one case, for sets of names: a damaged file may hold very many.
std::string Folded(std::string_view s) {
    std::u32string d = DecodeAnsi(s);
    for (char32_t& c : d) c = LowerChar(c);
    return std::string(reinterpret_cast<const char*>(d.data()), d.size() * sizeof(char32_t));
}

// Index range [first, last) of the lines in the first section called `section`; first is the
// header's index. nullopt when there is no such section.
struct Range {
    size_t header, end;
};
std::optional<Range> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section || !Same(lines[i].name, section)) continue;
        size_t j = i + 1;
        while (j < lines.size() && lines[j].kind != Line::Section) ++j;
        return Range{i, j};
    }
    return std::nullopt;
}

// A value wholly in single or double quotes is read without them (so it can keep its blanks).
std::string Unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    auto lines = Lines(text);
    auto r = FindSection(lines, section);
    if (!r) return std::nullopt;
    for (size_t i = r->header + 1; i < r->end; ++i)
        if (lines[i].kind == Line::Entry && Same(lines[i].name, Trim(key))) return Unquoted(lines[i].value);
    return std::nullopt;
}

std::vector<std::string> KeyNames(std::string_view text, std::string_view section) {
    auto lines = Lines(text);
    std::vector<std::string> names;
    auto r = FindSection(lines, section);
    if (!r) return names;
    std::set<std::string> seen;
    for (size_t i = r->header + 1; i < r->end; ++i)
        if (lines[i].kind == Line::Entry && seen.insert(Folded(lines[i].name)).second) names.emplace_back(lines[i].name);
    return names;
}

std::vector<std::string> SectionNames(std::string_view text) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& l : Lines(text))
        if (l.kind == Line::Section && seen.insert(Folded(l.name)).second) names.emplace_back(l.name);
    return names;
}

std::string SetValue(std::string_view text, std::string_view section, const char* key, const char* value) {
    auto lines = Lines(text);
    auto r = FindSection(lines, section);
    std::string out(text);
    if (!key) {
        if (!r) return out;
        size_t end = r->end < lines.size() ? lines[r->end].begin : text.size();
        out.erase(lines[r->header].begin, end - lines[r->header].begin);
        return out;
    }
    std::string entry = std::string(Trim(key)) + "=" + std::string(value ? Trim(value) : "") + "\n";
    if (!r) {
        if (!value) return out;
        if (!out.empty() && out.back() != '\n') out += "\n";
        if (!out.empty()) out += "\n";
        out += "[" + std::string(Trim(section)) + "]\n" + entry;
        return out;
    }
    size_t last_entry = r->header;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        if (lines[i].kind != Line::Entry) continue;
        if (Same(lines[i].name, Trim(key))) {
            // Keep the file's own line ending on a rewritten line.
            std::string_view old = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
            std::string replacement = value ? entry : "";
            if (value && old.size() >= 2 && old.substr(old.size() - 2) == "\r\n") replacement.insert(replacement.size() - 1, "\r");
            if (value && !old.empty() && old.back() != '\n' && old.back() != '\0') replacement.pop_back();
            out.replace(lines[i].begin, lines[i].end - lines[i].begin, replacement);
            return out;
        }
        last_entry = i;
    }
    if (!value) return out;
    size_t at = lines[last_entry].end;
    if (at > 0 && out[at - 1] != '\n') {
        out.insert(at, "\n");
        ++at;
    }
    out.insert(at, entry);
    return out;
}

}  // namespace kernel::profile
