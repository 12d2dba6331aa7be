// ost_rc's tokenizer: names, numbers, quoted strings with C escapes, punctuation, comments.
#include <cctype>

#include "platform/tools/rc/rc.h"

namespace rc {

// Turns the script's text into tokens, one for each call of Next(), which skips blanks and
// comments and then chooses the token's kind by its first character. Next() and RestOfLine() move
// the same position at_, so a caller that wants the raw rest of a line must ask for it before
// fetching another token. line_ counts the newlines passed between tokens, and Fail() puts it in
// front of each message it throws.
Lexer::Lexer(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {}

void Lexer::Fail(const std::string& msg) const { throw Error(file_ + ":" + std::to_string(line_) + ": " + msg); }

// Stops in front of the newline and leaves it unread, so that Next() still counts it in line_.
std::string Lexer::RestOfLine() {
    size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    std::string s = text_.substr(at_, end - at_);
    at_ = end;
    return s;
}

Token Lexer::Next() {
    for (;;) {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
        if (text_.compare(at_, 2, "//") == 0) {
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            continue;
        }
        if (text_.compare(at_, 2, "/*") == 0) {
            size_t end = text_.find("*/", at_ + 2);
            if (end == std::string::npos) Fail("unterminated comment");
            for (size_t i = at_; i < end; ++i) line_ += text_[i] == '\n';
            at_ = end + 2;
            continue;
        }
        break;
    }
    Token t;
    t.line = line_;
    // A default Token is of kind End, and at_ stays put, so further calls keep returning End.
    if (at_ >= text_.size()) return t;
    char c = text_[at_];
    // '#' may only start a name: "#define" comes out as one Name, which is how the parser knows a
    // directive.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#') {
        size_t start = at_++;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
        t.kind = Token::Name;
        t.text = text_.substr(start, at_ - start);
        return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t start = at_;
        int base = 10;
        if (c == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
            base = 16;
            at_ += 2;
        }
        unsigned long long v = 0;
        size_t digits = 0;
        // Hex digits are taken in decimal numbers too, so "12A" stops as a bad digit instead of
        // splitting into 12 and A. A leading 0 alone does not mean octal: 010 is 10.
        while (at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            char d = text_[at_];
            int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10);
            if (dv >= base) Fail("bad digit in number");
            v = v * base + dv;
            // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication
            // and cannot overflow 64 bits.
            if (v > 0xFFFFFFFFull) Fail("number too large");
            ++at_, ++digits;
        }
        if (!digits) Fail("bad number");
        while (at_ < text_.size() && (text_[at_] == 'L' || text_[at_] == 'l' || text_[at_] == 'U' || text_[at_] == 'u')) ++at_;
        if (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            Fail("bad number '" + text_.substr(start, at_ - start + 1) + "'");
        t.kind = Token::Number;
        t.value = static_cast<long long>(v);
        t.text = text_.substr(start, at_ - start);
        return t;
    }
    if (c == '"') {
        ++at_;
        std::string s;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') Fail("unterminated string");
            char d = text_[at_++];
            if (d == '"') {
                // So "a""b" is the single string a"b, while a blank between the two quotes would
                // end the first string.
                if (at_ < text_.size() && text_[at_] == '"') {  // "" is a quote
                    s.push_back('"');
                    ++at_;
                    continue;
                }
                break;
            }
            if (d != '\\') {
                s.push_back(d);
                continue;
            }
            if (at_ >= text_.size()) Fail("unterminated string");
            char e = text_[at_++];
            switch (e) {
                case 'n': s.push_back('\n'); break;
                case 't': s.push_back('\t'); break;
                case 'r': s.push_back('\r'); break;
                case 'a': s.push_back('\a'); break;
                case '\\': s.push_back('\\'); break;
                case '"': s.push_back('"'); break;
                // Takes at most two hex digits: \x414 gives 'A' (0x41) followed by '4'. A zero
                // value is refused like a missing digit.
                case 'x': {
                    int v = 0, n = 0;
                    while (n < 2 && at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
                        char h = text_[at_++];
                        v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::tolower(h) - 'a' + 10);
                        ++n;
                    }
                    if (!n || !v) Fail("bad \\x escape");
                    s.push_back(static_cast<char>(v));
                    break;
                }
                default:  // an unknown escape stays as written, as in a path
                    s.push_back('\\');
                    s.push_back(e);
            }
        }
        t.kind = Token::String;
        t.text = std::move(s);
        return t;
    }
    if (std::string("|,()-+~{}").find(c) != std::string::npos) {
        ++at_;
        t.kind = Token::Punct;
        t.text = std::string(1, c);
        return t;
    }
    Fail(std::string("unexpected character '") + c + "'");
}

}  // namespace rc
