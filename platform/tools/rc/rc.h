// ost_rc, the resource compiler: shared declarations of its lexer, parser, image loaders and
// code emitter.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

// Every failure carries "file:line: message"; the compiler prints it and fails the build.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Resource {
    std::string type_name;  // empty when the type is numeric
    unsigned type_id = 0;
    std::string name;       // empty when the name is numeric
    unsigned id = 0;
    std::vector<uint8_t> data;
};

struct Token {
    enum Kind { End, Name, Number, String, Punct } kind = End;
    std::string text;  // names as written, strings unescaped, punctuation as written
    long long value = 0;
    int line = 0;
};

class Lexer {
public:
    Lexer(std::string file, std::string text);
    Token Next();
    const std::string& file() const { return file_; }
    // The rest of the current line (after a preprocessor directive's name).
    std::string RestOfLine();

private:
    [[noreturn]] void Fail(const std::string& msg) const;
    std::string file_, text_;
    size_t at_ = 0;
    int line_ = 1;
};

// Compiles a script (and the images it names, relative to its own folder).
std::vector<Resource> CompileScript(const std::string& path);

// Packed DIBs: a bitmap as stored (header, colour table, bits); an icon with the AND mask
// appended and the height doubled. Throw std::runtime_error with a reason.
std::vector<uint8_t> BitmapFromBmp(const std::vector<uint8_t>& file);
std::vector<uint8_t> IconFromBmp(const std::vector<uint8_t>& file);
std::vector<uint8_t> IconFromIco(const std::vector<uint8_t>& file);

std::string EmitCpp(const std::vector<Resource>& resources, const std::string& script);

}  // namespace rc
