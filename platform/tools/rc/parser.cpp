// ost_rc's grammar: DIALOG, STRINGTABLE, ICON and BITMAP statements, style expressions, #define.
#include <strings.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/kernel/restable.h"
#include "platform/tools/rc/rc.h"
#include "win/user.h"

namespace rc {
namespace {

// Compiles a resource script by recursive descent: CompileScript() reads the file, and Parser
// turns each statement into Resource entries collected in out_. The parser looks one token ahead:
// a method that reads the script finds its first token in tok_ and leaves there the first token it
// did not use. Names in expressions come from the defines map, filled by #define lines of the
// script and its quoted includes, and from a fixed table of window constants. Since a define is
// evaluated when it is read, it has to stand before its use.
#define C(x) {#x, static_cast<long long>(static_cast<uint32_t>(x))}
// The cast through uint32_t keeps a constant with its top bit set positive in 64 bits: 0x80000000
// becomes 2147483648. IDC_STATIC is written by hand because it must stay -1; the cast would make
// it 4294967295, which Id() refuses. Lookups here are case-sensitive, unlike those of keywords.
const std::map<std::string, long long> kConstants = {
    C(WS_OVERLAPPED), C(WS_POPUP), C(WS_CHILD), C(WS_MINIMIZE), C(WS_VISIBLE), C(WS_DISABLED),
    C(WS_CLIPSIBLINGS), C(WS_CLIPCHILDREN), C(WS_MAXIMIZE), C(WS_CAPTION), C(WS_BORDER), C(WS_DLGFRAME),
    C(WS_VSCROLL), C(WS_HSCROLL), C(WS_SYSMENU), C(WS_THICKFRAME), C(WS_GROUP), C(WS_TABSTOP),
    C(WS_MINIMIZEBOX), C(WS_MAXIMIZEBOX), C(WS_OVERLAPPEDWINDOW), C(WS_POPUPWINDOW),
    C(DS_ABSALIGN), C(DS_SYSMODAL), C(DS_LOCALEDIT), C(DS_SETFONT), C(DS_MODALFRAME), C(DS_NOIDLEMSG),
    C(IDOK), C(IDCANCEL), C(IDABORT), C(IDRETRY), C(IDIGNORE), C(IDYES), C(IDNO),
    C(BS_PUSHBUTTON), C(BS_DEFPUSHBUTTON), C(BS_CHECKBOX), C(BS_AUTOCHECKBOX), C(BS_RADIOBUTTON),
    C(BS_3STATE), C(BS_AUTO3STATE), C(BS_GROUPBOX), C(BS_USERBUTTON), C(BS_AUTORADIOBUTTON),
    C(BS_OWNERDRAW), C(BS_LEFTTEXT),
    C(SS_LEFT), C(SS_CENTER), C(SS_RIGHT), C(SS_ICON), C(SS_BLACKRECT), C(SS_GRAYRECT), C(SS_WHITERECT),
    C(SS_BLACKFRAME), C(SS_GRAYFRAME), C(SS_WHITEFRAME), C(SS_USERITEM), C(SS_SIMPLE),
    C(SS_LEFTNOWORDWRAP), C(SS_NOPREFIX),
    C(ES_LEFT), C(ES_CENTER), C(ES_RIGHT), C(ES_MULTILINE), C(ES_UPPERCASE), C(ES_LOWERCASE),
    C(ES_PASSWORD), C(ES_AUTOVSCROLL), C(ES_AUTOHSCROLL), C(ES_NOHIDESEL), C(ES_OEMCONVERT), C(ES_READONLY),
    C(LBS_NOTIFY), C(LBS_SORT), C(LBS_NOREDRAW), C(LBS_MULTIPLESEL), C(LBS_OWNERDRAWFIXED),
    C(LBS_OWNERDRAWVARIABLE), C(LBS_HASSTRINGS), C(LBS_USETABSTOPS), C(LBS_NOINTEGRALHEIGHT),
    C(LBS_MULTICOLUMN), C(LBS_WANTKEYBOARDINPUT), C(LBS_EXTENDEDSEL), C(LBS_DISABLENOSCROLL), C(LBS_STANDARD),
    C(CBS_SIMPLE), C(CBS_DROPDOWN), C(CBS_DROPDOWNLIST), C(CBS_OWNERDRAWFIXED), C(CBS_OWNERDRAWVARIABLE),
    C(CBS_AUTOHSCROLL), C(CBS_OEMCONVERT), C(CBS_SORT), C(CBS_HASSTRINGS), C(CBS_NOINTEGRALHEIGHT),
    C(SBS_HORZ), C(SBS_VERT),
    {"IDC_STATIC", -1},
};
#undef C

// The bits a control starts with. They go in before the script's own style is read, so NOT can
// take them away again.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// The short control keywords: class, style before the script's own bits, and whether the
// statement carries a text.
struct Shorthand {
    const char* keyword;
    const char* cls;
    uint32_t style;
    // When false, the id follows the keyword directly, with no text and comma in between.
    bool has_text;
};
const Shorthand kShorthands[] = {
    {"LTEXT", "static", SS_LEFT | WS_GROUP, true},
    {"CTEXT", "static", SS_CENTER | WS_GROUP, true},
    {"RTEXT", "static", SS_RIGHT | WS_GROUP, true},
    {"PUSHBUTTON", "button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "button", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "button", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "button", BS_AUTORADIOBUTTON, true},
    {"GROUPBOX", "button", BS_GROUPBOX, true},
    {"EDITTEXT", "edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "listbox", LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", "combobox", CBS_SIMPLE | WS_TABSTOP, false},
    {"SCROLLBAR", "scrollbar", SBS_HORZ, false},
    {"ICON", "static", SS_ICON, true},
};

const char* const kMemoryFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PRELOAD", "LOADONCALL", "PURE", "IMPURE"};
// The spelling that Control() stores for these classes, whatever case the script uses.
const char* const kKnownClasses[] = {"button", "static", "edit", "listbox", "combobox", "scrollbar"};

// Keywords match in any case, but only as bare names: a quoted "BEGIN" is a string and opens
// nothing.
bool Is(const Token& t, const char* keyword) { return t.kind == Token::Name && strcasecmp(t.text.c_str(), keyword) == 0; }
bool IsPunct(const Token& t, const char* p) { return t.kind == Token::Punct && t.text == p; }

std::string Describe(const Token& t) {
    switch (t.kind) {
        case Token::End: return "end of file";
        case Token::String: return "\"" + t.text + "\"";
        default: return "'" + t.text + "'";
    }
}

// "a/b.rc" gives "a" and "b.rc" gives ".". "/b.rc" gives an empty string, which still works
// because callers add "/" before the file's name.
std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    // *out is untouched when the file cannot be opened, so callers can try a second path with the
    // same buffer. An empty file counts as read.
    if (!f) return false;
    std::stringstream s;
    s << f.rdbuf();
    *out = s.str();
    return true;
}

class Parser {
public:
    Parser(const std::string& path, std::string text, std::map<std::string, long long>* defines)
        : lex_(path, std::move(text)), dir_(DirOf(path)), defines_(defines) {
        // Loads the first token, so tok_ is valid before any other method runs. This can already
        // throw if the text starts with something the lexer refuses.
        Advance();
    }

    std::vector<Resource> Script() {
        while (tok_.kind != Token::End) Statement();
        // Moves the result out, so Script() is good for one call per Parser.
        return std::move(out_);
    }

    // Only the #define lines of a header matter (ids shared with the program's code); the rest
    // is C and is not read.
    static void Header(const std::string& path, const std::string& text, std::map<std::string, long long>* defines) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line[at] != '#') continue;
            // Blanks are allowed on both sides of the '#', as in "  #  define". Other directives
            // are passed over, so an #include inside a header is not followed and its #if lines do
            // not hide any define.
            at = line.find_first_not_of(" \t", at + 1);
            if (at == std::string::npos || line.compare(at, 6, "define") != 0) continue;
            DefineFrom(path, line.substr(at + 6), defines);
        }
    }

private:
    [[noreturn]] void Fail(const std::string& msg, int line = 0) const {
        throw Error(lex_.file() + ":" + std::to_string(line ? line : tok_.line) + ": " + msg);
    }
    void Advance() { tok_ = lex_.Next(); }
    void Expect(const char* p) {
        if (!IsPunct(tok_, p)) Fail(std::string("expected '") + p + "' but found " + Describe(tok_));
        Advance();
    }
    void SkipMemoryFlags() {
        // Goes round again until a whole pass matches nothing, so the flags may come in any order
        // and number.
        for (bool again = true; again;) {
            again = false;
            for (const char* f : kMemoryFlags)
                if (Is(tok_, f)) {
                    Advance();
                    again = true;
                }
        }
    }
    // Either spelling opens a block and AtEnd() takes either to close it, so the two need not
    // match.
    bool AtBegin() { return Is(tok_, "BEGIN") || IsPunct(tok_, "{"); }
    bool AtEnd() { return Is(tok_, "END") || IsPunct(tok_, "}"); }
    void ExpectBegin() {
        if (!AtBegin()) Fail("expected BEGIN but found " + Describe(tok_));
        Advance();
    }

    long long Primary() {
        if (tok_.kind == Token::Number) {
            long long v = tok_.value;
            Advance();
            return v;
        }
        if (tok_.kind == Token::Name) {
            auto d = defines_->find(tok_.text);
            auto c = kConstants.find(tok_.text);
            if (d == defines_->end() && c == kConstants.end()) Fail("unknown name '" + tok_.text + "'");
            Advance();
            // The script's defines win over the built-in constants of the same name.
            return d != defines_->end() ? d->second : c->second;
        }
        if (IsPunct(tok_, "(")) {
            Advance();
            long long v = NumberExpr();
            Expect(")");
            return v;
        }
        Fail("expected a number but found " + Describe(tok_));
    }
    long long Unary() {
        if (IsPunct(tok_, "-")) return Advance(), -Unary();
        // The complement is taken in 32 bits and stays positive: ~1 is 4294967294. Minus works in
        // 64 bits, so -1 stays -1 and passes the range checks of Coord() and Id().
        if (IsPunct(tok_, "~")) return Advance(), static_cast<long long>(~static_cast<uint32_t>(Unary()));
        return Primary();
    }
    // The three operators have equal rank and run from left to right: 1 | 1 + 1 is (1 | 1) + 1 =
    // 2. Parentheses give another order. As | works on 32 bits, -1 | 0 becomes 4294967295.
    long long NumberExpr() {
        long long v = Unary();
        for (;;) {
            if (IsPunct(tok_, "|")) Advance(), v = static_cast<uint32_t>(v) | static_cast<uint32_t>(Unary());
            else if (IsPunct(tok_, "+")) Advance(), v += Unary();
            else if (IsPunct(tok_, "-")) Advance(), v -= Unary();
            else return v;
        }
    }
    // A style: bits joined by |, where NOT b clears bits (also those given by default).
    uint32_t Style(uint32_t v) {
        // Terms apply from left to right on top of v: starting from 5, "NOT 4 | 2" first gives 1,
        // then 3. A later term can therefore set again what an earlier NOT cleared.
        for (;;) {
            if (Is(tok_, "NOT")) {
                Advance();
                v &= ~static_cast<uint32_t>(Unary());
            } else {
                // Reads a Unary and not a NumberExpr, which would swallow the next | and then meet
                // NOT as an unknown name. Sums in a style thus need parentheses.
                v |= static_cast<uint32_t>(Unary());
            }
            if (!IsPunct(tok_, "|")) return v;
            Advance();
        }
    }
    int Coord() {
        // Saved first, because NumberExpr() leaves tok_ behind the value, perhaps on a later line.
        int line = tok_.line;
        long long v = NumberExpr();
        if (v < -32768 || v > 32767) Fail("value " + std::to_string(v) + " out of range", line);
        return static_cast<int>(v);
    }
    int Id() {
        int line = tok_.line;
        long long v = NumberExpr();
        // Wider than Coord(): it takes negative ids such as IDC_STATIC (-1) as well as unsigned
        // 16-bit ones up to 65535.
        if (v < -32768 || v > 65535) Fail("id " + std::to_string(v) + " out of range", line);
        return static_cast<int>(v);
    }
    std::string Text() {
        if (tok_.kind != Token::String && tok_.kind != Token::Name && tok_.kind != Token::Number)
            Fail("expected a text but found " + Describe(tok_));
        // A name or number is taken as written, without a look at the defines: 101 gives the text
        // "101".
        std::string s = tok_.text;
        Advance();
        return s;
    }

    void Define() {
        // Must come before Advance(): tok_ still holds "#define" and the lexer stands right behind
        // it. Fetching a token first would take the name out of the rest of the line.
        std::string rest = lex_.RestOfLine();
        Advance();
        DefineFrom(lex_.file(), rest, defines_);
    }

    // "NAME value": a define that is not a number (a string, a type, a macro) is not for us.
    static void DefineFrom(const std::string& file, const std::string& rest, std::map<std::string, long long>* defines) {
        std::istringstream in(rest);
        std::string name;
        in >> name;
        // A parenthesis in the name marks a macro with parameters.
        if (name.empty() || name.find('(') != std::string::npos) return;
        std::string body;
        std::getline(in, body);
        try {
            // A nested Parser evaluates the body with the same map, so a define can build on
            // earlier ones: with BASE as 100, "NEXT BASE + 1" stores 101. Whatever it throws is
            // dropped below, and the name stays undefined here.
            Parser sub(file, body, defines);
            if (sub.tok_.kind == Token::End) return;
            long long v = sub.NumberExpr();
            // Stored only if the expression uses up the whole body, so "A 1 2" defines nothing. A
            // repeated define replaces the earlier value.
            if (sub.tok_.kind == Token::End) (*defines)[name] = v;
        } catch (const Error&) {
        }
    }

    void Include(int line) {
        std::string rest = lex_.RestOfLine();
        Advance();
        size_t q = rest.find('"');
        if (q == std::string::npos) return;  // <system> headers hold nothing for resources
        size_t q2 = rest.find('"', q + 1);
        if (q2 == std::string::npos) Fail("bad #include", line);
        std::string name = rest.substr(q + 1, q2 - q - 1), text;
        std::string path = name[0] == '/' ? name : dir_ + "/" + name;
        // Looks beside the script first, then takes the name as given, relative to the working
        // directory. The assignment inside the condition keeps path on the file that was really
        // read.
        if (!ReadFile(path, &text) && !ReadFile(path = name, &text)) Fail("cannot read included file '" + name + "'", line);
        Header(path, text, defines_);
    }

    void Add(Resource r, int line) {
        for (const auto& o : out_) {
            // A numeric type or name leaves its string empty, and a named one leaves its number 0,
            // so both parts must agree for a clash. The same id may be used once for each type.
            bool same_type = o.type_id == r.type_id && strcasecmp(o.type_name.c_str(), r.type_name.c_str()) == 0;
            bool same_name = o.id == r.id && strcasecmp(o.name.c_str(), r.name.c_str()) == 0;
            if (same_type && same_name) Fail("duplicate resource '" + (r.name.empty() ? std::to_string(r.id) : r.name) + "'", line);
        }
        out_.push_back(std::move(r));
    }

    void Statement() {
        int line = tok_.line;
        if (tok_.kind == Token::Name && tok_.text[0] == '#') {
            std::string d = tok_.text;
            if (d == "#define") return Define();
            if (d == "#include") return Include(line);
            // The text between an #if and its #endif is therefore compiled whatever the condition
            // says.
            lex_.RestOfLine();  // #pragma, #if and friends are not interpreted
            return Advance();
        }
        // These two statements have no resource name in front, so they are tested before the first
        // token is read as one.
        if (Is(tok_, "STRINGTABLE")) return StringTable();
        if (Is(tok_, "LANGUAGE")) {
            Advance();
            // The two values are checked for syntax and then dropped.
            NumberExpr();
            Expect(",");
            NumberExpr();
            return;
        }
        Resource r;
        if (tok_.kind == Token::Number) {
            if (tok_.value < 1 || tok_.value > 0x7FFF) Fail("resource id out of range");
            r.id = static_cast<unsigned>(tok_.value);
        } else if (tok_.kind == Token::Name || tok_.kind == Token::String) {
            // A bare name with a define becomes a numeric id; with none, the name itself
            // identifies the resource. A quoted name is not looked up.
            auto d = tok_.kind == Token::Name ? defines_->find(tok_.text) : defines_->end();
            if (d != defines_->end())
                r.id = static_cast<unsigned>(d->second);
            else
                r.name = tok_.text;
        } else {
            Fail("expected a resource name but found " + Describe(tok_));
        }
        Advance();
        if (Is(tok_, "DIALOG")) {
            Advance();
            r.type_id = 5;
            r.data = Dialog();
        } else if (Is(tok_, "ICON") || Is(tok_, "BITMAP")) {
            bool icon = Is(tok_, "ICON");
            Advance();
            SkipMemoryFlags();
            r.type_id = icon ? 3 : 2;
            r.data = Image(icon);
        } else {
            Fail("unknown resource type " + Describe(tok_));
        }
        Add(std::move(r), line);
    }

    std::vector<uint8_t> Image(bool icon) {
        if (tok_.kind != Token::String) Fail("expected a file name but found " + Describe(tok_));
        std::string name = tok_.text, text;
        int line = tok_.line;
        Advance();
        // Beside the script first, then from where the build runs the compiler.
        std::string path = name[0] == '/' ? name : dir_ + "/" + name;
        if (!ReadFile(path, &text) && !ReadFile(name, &text)) Fail("cannot read '" + name + "'", line);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // A name shorter than four characters gets no extension and ends at the last Fail().
        std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
        try {
            if (strcasecmp(ext.c_str(), ".ico") == 0) {
                if (!icon) Fail("a BITMAP must be a .bmp file", line);
                return IconFromIco(bytes);
            }
            if (strcasecmp(ext.c_str(), ".bmp") == 0) return icon ? IconFromBmp(bytes) : BitmapFromBmp(bytes);
        } catch (const std::runtime_error& e) {
            // Error is itself a runtime_error, so this handler also catches what Fail() threw
            // inside the try. That one already has its place in front and passes unchanged; an
            // image loader's reason gets the file name and line added.
            if (dynamic_cast<const Error*>(&e)) throw;
            Fail("'" + name + "': " + e.what(), line);
        }
        Fail("'" + name + "' is neither a .bmp nor an .ico file", line);
    }

    std::vector<uint8_t> Dialog() {
        SkipMemoryFlags();
        kernel::DialogTemplate t;
        t.x = Coord(), Expect(","), t.y = Coord(), Expect(",");
        t.cx = Coord(), Expect(","), t.cy = Coord();
        bool styled = false, captioned = false;
        // STYLE, CAPTION and FONT may come in any order, and the last of a kind wins. The end of
        // the file lands in the final else, so the loop cannot run on.
        while (!AtBegin()) {
            if (Is(tok_, "STYLE")) {
                Advance();
                t.style = Style(0);
                styled = true;
            } else if (Is(tok_, "CAPTION")) {
                Advance();
                if (tok_.kind != Token::String) Fail("expected a caption string but found " + Describe(tok_));
                t.caption = tok_.text;
                captioned = true;
                Advance();
            } else if (Is(tok_, "FONT")) {
                Advance();
                int size = Coord();
                if (size <= 0) Fail("font size must be positive");
                t.font_size = size;
                Expect(",");
                if (tok_.kind != Token::String) Fail("expected a font name but found " + Describe(tok_));
                t.font_face = tok_.text;
                Advance();
            } else {
                Fail("expected STYLE, CAPTION, FONT or BEGIN but found " + Describe(tok_));
            }
        }
        // The default applies only without a STYLE statement. The two bits below are added in
        // either case, even if STYLE left them out, so that the flags agree with the caption and
        // font given.
        if (!styled) t.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        if (captioned) t.style |= WS_CAPTION;
        if (t.font_size) t.style |= DS_SETFONT;
        Advance();
        while (!AtEnd()) {
            // Tested before Control(), so the message names the missing END and not a missing
            // control.
            if (tok_.kind == Token::End) Fail("dialog has no END");
            t.items.push_back(Control());
        }
        Advance();
        return kernel::EncodeDialog(t);
    }

    // Reads one control in either of two layouts. CONTROL names its class and gives the style
    // before the position; the short keywords imply the class and take an optional style at the
    // very end.
    kernel::DialogItem Control() {
        kernel::DialogItem it;
        if (Is(tok_, "CONTROL")) {
            Advance();
            it.text = Text(), Expect(",");
            it.id = Id(), Expect(",");
            if (tok_.kind != Token::String && tok_.kind != Token::Name) Fail("expected a class name but found " + Describe(tok_));
            it.cls = tok_.text;
            for (const char* k : kKnownClasses)
                if (strcasecmp(it.cls.c_str(), k) == 0) it.cls = k;
            Advance(), Expect(",");
            it.style = Style(kChild), Expect(",");
            it.x = Coord(), Expect(","), it.y = Coord(), Expect(",");
            it.cx = Coord(), Expect(","), it.cy = Coord();
            return it;
        }
        for (const auto& s : kShorthands) {
            if (!Is(tok_, s.keyword)) continue;
            Advance();
            // The comma operator puts both calls under the if, so no comma is expected when there
            // is no text.
            if (s.has_text) it.text = Text(), Expect(",");
            it.id = Id(), Expect(",");
            it.cls = s.cls;
            it.x = Coord(), Expect(","), it.y = Coord();
            bool icon = std::string(s.keyword) == "ICON";
            // An icon's size is optional: its bitmap decides.
            if (!icon || IsPunct(tok_, ",")) {
                Expect(",");
                it.cx = Coord(), Expect(","), it.cy = Coord();
            }
            it.style = kChild | s.style;
            if (IsPunct(tok_, ",")) {
                Advance();
                // Starts from the defaults, so "NOT WS_GROUP" on an LTEXT removes the group bit
                // that its keyword brought.
                it.style = Style(it.style);
            }
            return it;
        }
        Fail("expected a control but found " + Describe(tok_));
    }

    void StringTable() {
        Advance();
        SkipMemoryFlags();
        ExpectBegin();
        while (!AtEnd()) {
            if (tok_.kind == Token::End) Fail("STRINGTABLE has no END");
            int line = tok_.line;
            long long id = NumberExpr();
            if (id < 0 || id > 0xFFFF) Fail("string id " + std::to_string(id) + " out of range", line);
            // The comma between id and text is optional.
            if (IsPunct(tok_, ",")) Advance();
            if (tok_.kind != Token::String) Fail("expected a string but found " + Describe(tok_));
            Resource r;
            r.type_id = 6;
            r.id = static_cast<unsigned>(id);
            // The bytes are the unescaped text alone, with no terminator added.
            r.data.assign(tok_.text.begin(), tok_.text.end());
            // The set lives as long as the parser, so an id must be unique across all string
            // tables of the script, not just within one.
            if (!strings_.insert(r.id).second) Fail("duplicate string id " + std::to_string(id), line);
            Advance();
            Add(std::move(r), line);
        }
        Advance();
    }

    Lexer lex_;
    std::string dir_;
    // Not owned: it must outlive the parser, and nested parsers of define bodies share it.
    std::map<std::string, long long>* defines_;
    // The current token, not yet used; lex_ already stands behind it.
    Token tok_;
    std::vector<Resource> out_;
    std::set<unsigned> strings_;
};

}  // namespace

std::vector<Resource> CompileScript(const std::string& path) {
    std::string text;
    if (!ReadFile(path, &text)) throw Error(path + ": cannot read the script");
    // Declared outside the Parser, which keeps only a pointer to it.
    std::map<std::string, long long> defines;
    return Parser(path, std::move(text), &defines).Script();
}

}  // namespace rc
