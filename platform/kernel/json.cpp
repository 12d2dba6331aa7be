// A small JSON value with a parser and a writer.
#include "platform/kernel/json.h"

#include <cmath>
#include <cstdio>

namespace json {

// Looks up object members, writes a value as compact JSON text and parses text back into a value.
// Members are searched one after another, and a new key goes to the end. Writing recurses through
// dump_value, which appends to one string. Parsing is recursive descent: a Parser moves a single
// offset through the text, each method leaves it just behind what it consumed, and a false result
// is passed straight up until parse turns it into nullopt and the recorded message.
Value& Value::operator[](const std::string& key) {
    make(Type::Object);
    for (auto& [k, v] : members_)
        if (k == key) return v;
    members_.emplace_back(key, Value());
    return members_.back().second;
}

// A missing key gives a shared null value rather than an error, so chains such as
// get("a").get("b") work without checks.
const Value& Value::get(const std::string& key) const {
    static const Value null;
    for (auto& [k, v] : members_)
        if (k == key) return v;
    return null;
}

bool Value::has(const std::string& key) const {
    for (auto& [k, v] : members_)
        if (k == key) return true;
    return false;
}

namespace {

void dump_string(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void dump_value(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: out += "null"; break;
        case Value::Type::Bool: out += v.as_bool() ? "true" : "false"; break;
        case Value::Type::Number: {
            double n = v.as_number();
            char buf[32];
            // Whole numbers below 1e15 fit a long long exactly and are written without fraction or
            // exponent, so 3.0 becomes 3. Others get 17 digits, enough to read the same double
            // back: 0.1 becomes 0.10000000000000001. JSON has no infinity or NaN, so those become
            // null.
            if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15)
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
            else if (std::isfinite(n))
                std::snprintf(buf, sizeof buf, "%.17g", n);
            else
                std::snprintf(buf, sizeof buf, "null");
            out += buf;
            break;
        }
        case Value::Type::String: dump_string(out, v.as_string()); break;
        case Value::Type::Array: {
            out += '[';
            bool first = true;
            for (auto& i : v.items()) {
                if (!first) out += ',';
                first = false;
                dump_value(out, i);
            }
            out += ']';
            break;
        }
        case Value::Type::Object: {
            out += '{';
            bool first = true;
            for (auto& [k, m] : v.members()) {
                if (!first) out += ',';
                first = false;
                dump_string(out, k);
                out += ':';
                dump_value(out, m);
            }
            out += '}';
            break;
        }
    }
}

struct Parser {
    std::string_view s;
    size_t i = 0;
    int max_depth;
    std::string err;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Always returns false, so that callers can return it directly. Only the first message is
    // kept, with the offset reached at that moment.
    bool fail(const char* why) {
        if (err.empty()) err = std::string(why) + " at offset " + std::to_string(i);
        return false;
    }
    // What follows the word is not looked at here: for "truex" the literal is accepted and parse
    // then reports trailing characters at offset 4.
    bool lit(std::string_view w) {
        if (s.substr(i, w.size()) != w) return fail("bad literal");
        i += w.size();
        return true;
    }
    // The lead byte tells the length and each further byte carries six bits: 0x20AC is below
    // 0x10000 and gives E2 82 AC.
    static void put_utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += static_cast<char>(0xE0 | (cp >> 12)); out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else { out += static_cast<char>(0xF0 | (cp >> 18)); out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)); out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    }
    bool hex4(uint32_t& cp) {
        // Checked once up front, so the four reads below stay inside the text.
        if (i + 4 > s.size()) return fail("short escape");
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            cp <<= 4;
            if (c >= '0' && c <= '9') cp |= c - '0';
            else if (c >= 'a' && c <= 'f') cp |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') cp |= c - 'A' + 10;
            else return fail("bad escape");
        }
        return true;
    }
    // Appends to out without clearing it, so callers pass an empty string. The offset must stand
    // on the opening quote and ends behind the closing one.
    bool str(std::string& out) {
        if (i >= s.size() || s[i] != '"') return fail("expected string");
        ++i;
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') { out += c; continue; }
            // The text ends right after a backslash; this leads to the "unterminated string"
            // error.
            if (i >= s.size()) break;
            char e = s[i++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                        i += 2;
                        uint32_t lo = 0;
                        if (!hex4(lo)) return false;
                        if (lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    put_utf8(out, cp);
                    break;
                }
                default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }
    bool num(Value& v) {
        size_t start = i;
        if (i < s.size() && s[i] == '-') ++i;
        // Requires a digit first, which keeps out forms strtod would take, such as .5, inf or +1.
        if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("bad number");
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' || s[i] == 'E' || s[i] == '+' || s[i] == '-')) ++i;
        // Copied because strtod needs a terminating NUL, which a view does not promise. The scan
        // above is loose and takes in "1-2" whole; strtod stops at the second sign, and the unread
        // rest makes it a bad number.
        std::string t(s.substr(start, i - start));
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (!end || *end) return fail("bad number");
        v = Value(d);
        return true;
    }
    bool value(Value& v, int depth) {
        // The outermost value has depth 0, and scalars count too: with a limit of 1, [1] passes
        // but [[1]] fails at the number. The limit bounds the recursion, and so the stack, on
        // deeply nested input.
        if (depth > max_depth) return fail("nested too deeply");
        ws();
        if (i >= s.size()) return fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            ++i;
            v = Value::object();
            ws();
            // The empty object is handled only here. After a comma the loop insists on another
            // key, so a trailing comma is an error.
            if (i < s.size() && s[i] == '}') { ++i; return true; }
            for (;;) {
                ws();
                std::string k;
                if (!str(k)) return false;
                ws();
                if (i >= s.size() || s[i] != ':') return fail("expected ':'");
                ++i;
                Value m;
                if (!value(m, depth + 1)) return false;
                // For a repeated key the last value wins, but it keeps the place of the first.
                v[k] = std::move(m);
                ws();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == '}') { ++i; return true; }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            ++i;
            v = Value::array();
            ws();
            if (i < s.size() && s[i] == ']') { ++i; return true; }
            for (;;) {
                Value m;
                // A comma before the closing bracket fails here, because the bracket is then read
                // as a value and ends as a bad number.
                if (!value(m, depth + 1)) return false;
                v.push_back(std::move(m));
                ws();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == ']') { ++i; return true; }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            std::string t;
            if (!str(t)) return false;
            v = Value(std::move(t));
            return true;
        }
        if (c == 't') { if (!lit("true")) return false; v = Value(true); return true; }
        if (c == 'f') { if (!lit("false")) return false; v = Value(false); return true; }
        if (c == 'n') { if (!lit("null")) return false; v = Value(); return true; }
        // Anything not recognised by its first character lands here, so a stray letter is reported
        // as a bad number.
        return num(v);
    }
};

}  // namespace

std::string Value::dump() const {
    std::string out;
    dump_value(out, *this);
    return out;
}

std::optional<Value> parse(std::string_view text, std::string* error, int max_depth) {
    // The values are matched to Parser's fields by position, so the order of those fields matters.
    Parser p{text, 0, max_depth, {}};
    Value v;
    if (!p.value(v, 0)) {
        if (error) *error = p.err;
        return std::nullopt;
    }
    p.ws();
    // Only white space may follow the value: "1 2" fails with offset 2. The error string is
    // written only on failure and may be null.
    if (p.i != text.size()) {
        if (error) *error = "trailing characters at offset " + std::to_string(p.i);
        return std::nullopt;
    }
    return v;
}

}  // namespace json
