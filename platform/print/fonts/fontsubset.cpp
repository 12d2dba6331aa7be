// TrueType fonts cut down for embedding.
#include "platform/print/fonts/fontsubset.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace print {
namespace {

// Cuts a TrueType font down to the marked glyphs and the tables kept for drawing, and returns it
// as a new font. SubsetTrueType splits the input into a map of tables, grows the set of kept
// glyphs through a work list, rewrites glyf and loca, then writes directory and bodies. Numbers
// are big-endian, and a read past the end gives 0. The head table must be patched before checksums
// are taken.
uint32_t Be16(const std::string& s, size_t at) {
    return at + 2 <= s.size() ? (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 8) | static_cast<unsigned char>(s[at + 1]) : 0;
}
uint32_t Be32(const std::string& s, size_t at) { return (Be16(s, at) << 16) | Be16(s, at + 2); }
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v >> 16);
    Put16(s, v & 0xFFFF);
}

// Sums the data as big-endian 32-bit words, wrapping on overflow, with a short last word filled up
// with zeros: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
uint32_t Checksum(const std::string& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0);
        sum += v;
    }
    return sum;
}

// The tables a PDF reader draws TrueType glyphs with.
constexpr const char* kKept[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};

}  // namespace

std::string SubsetTrueType(const std::string& font, const std::vector<uint8_t>& used) {
    uint32_t version = Be32(font, 0);
    if (version != 0x00010000 && version != 0x74727565) return {};
    size_t tables = Be16(font, 4);
    if (12 + 16 * tables > font.size()) return {};
    std::map<std::string, std::string> table;
    for (size_t i = 0; i < tables; ++i) {
        size_t rec = 12 + 16 * i;
        std::string tag = font.substr(rec, 4);
        // 64 bits wide, so that the sum of the two cannot wrap and slip past the bounds check.
        uint64_t off = Be32(font, rec + 8), len = Be32(font, rec + 12);
        if (off + len > font.size()) return {};
        table[tag] = font.substr(off, len);
    }
    for (const char* need : {"head", "maxp", "loca", "glyf", "hhea", "hmtx"})
        if (!table.count(need)) return {};
    std::string& head = table["head"];
    if (head.size() < 54) return {};
    bool long_loca = Be16(head, 50) == 1;
    size_t glyphs = Be16(table["maxp"], 4);
    const std::string& loca = table["loca"];
    const std::string& glyf = table["glyf"];
    if (loca.size() < (glyphs + 1) * (long_loca ? 4 : 2)) return {};
    // Short loca entries hold half the byte offset: a stored 0x0123 means 0x0246. The size check
    // above covers entry number `glyphs` too, so offset(g + 1) works for the last glyph.
    auto offset = [&](size_t g) -> size_t { return long_loca ? Be32(loca, 4 * g) : 2 * Be16(loca, 2 * g); };

    // The glyphs kept: those used, glyph 0, and every part of a kept composite.
    std::vector<uint8_t> keep(glyphs, 0);
    std::vector<size_t> todo;
    // The flag is set before queuing, so a glyph is queued at most once and composites that refer
    // to each other cannot loop forever.
    auto mark = [&](size_t g) {
        if (g < glyphs && !keep[g]) keep[g] = 1, todo.push_back(g);
    };
    mark(0);
    for (size_t g = 0; g < used.size() && g < glyphs; ++g)
        if (used[g]) mark(g);
    while (!todo.empty()) {
        size_t g = todo.back();
        todo.pop_back();
        size_t start = offset(g), end = offset(g + 1);
        if (end <= start || end > glyf.size() || end - start < 10) continue;
        if (static_cast<int16_t>(Be16(glyf, start)) >= 0) continue;  // a simple glyph
        size_t at = start + 10;
        for (;;) {
            if (at + 4 > end) break;
            uint32_t flags = Be16(glyf, at);
            mark(Be16(glyf, at + 2));
            // Flags and glyph number take 4 bytes, the arguments 4 or 2, then comes an optional
            // transform. Flags 0x29 make 4 + 4 + 2 = 10 bytes, with another part following.
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8) at += 2;
            else if (flags & 0x40) at += 4;
            else if (flags & 0x80) at += 8;
            if (!(flags & 0x20)) break;
        }
    }

    std::string new_glyf, new_loca;
    for (size_t g = 0; g < glyphs; ++g) {
        // A dropped glyph adds an offset but no bytes, so its entry equals the next one: an empty
        // outline that keeps the numbering.
        Put32(new_loca, static_cast<uint32_t>(new_glyf.size()));
        size_t start = offset(g), end = offset(g + 1);
        if (!keep[g] || end <= start || end > glyf.size()) continue;
        new_glyf.append(glyf, start, end - start);
        while (new_glyf.size() % 4) new_glyf += '\0';
    }
    Put32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    // loca and glyf refer to these map entries, so offset() no longer reads the old data from here
    // on.
    table["glyf"] = std::move(new_glyf);
    table["loca"] = std::move(new_loca);
    head[50] = 0, head[51] = 1;                           // long offsets
    std::memset(head.data() + 8, 0, 4);                   // checksum adjustment, set below

    std::vector<std::string> tags;
    for (const char* t : kKept)
        if (table.count(t)) tags.push_back(t);
    std::string out;
    Put32(out, 0x00010000);
    Put16(out, static_cast<uint32_t>(tags.size()));
    // With 9 tables, power is 8 and log2 is 3, so the header gets 128, 3 and 144 - 128 = 16.
    uint32_t power = 1, log2 = 0;
    while (power * 2 <= tags.size()) power *= 2, ++log2;
    Put16(out, power * 16), Put16(out, log2), Put16(out, static_cast<uint32_t>(tags.size()) * 16 - power * 16);
    size_t data = out.size() + 16 * tags.size();
    std::string body;
    for (const std::string& t : tags) {
        const std::string& d = table[t];
        out += t;
        Put32(out, Checksum(d));
        Put32(out, static_cast<uint32_t>(data + body.size()));
        Put32(out, static_cast<uint32_t>(d.size()));
        body += d;
        while (body.size() % 4) body += '\0';
    }
    out += body;
    // The whole font's checksum makes the head table's adjustment.
    uint32_t adjust = 0xB1B0AFBA - Checksum(out);
    // Repeats the padding of the bodies above: a 54-byte table takes up 56 bytes.
    size_t head_at = data;
    for (const std::string& t : tags) {
        if (t == "head") break;
        head_at += (table[t].size() + 3) / 4 * 4;
    }
    for (int k = 0; k < 4; ++k) out[head_at + 8 + k] = static_cast<char>((adjust >> (24 - 8 * k)) & 0xFF);
    return out;
}

}  // namespace print
