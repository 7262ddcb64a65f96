// SPDX-License-Identifier: GPL-3.0-or-later
// Lexer of the Pascal dialect.
#include "scripting/engine/lexer.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace qo::script {
namespace {

// Turns Pascal source text into tokens, one for every call of next(). That method skips blanks and
// comments, notes the position, and uses the first character to pick a path: word, number, string
// or punctuation. The paths share one cursor that moves only through advance(), which also keeps
// the line count and the line start from which columns are computed. Lexical errors are not thrown
// but come back as Tok::Bad tokens with the reason in text. The word table, the enum and the names
// in tokName() must change together.
struct Word { const char *text; Tok tok; };
// Sorted by text for the binary search below.
constexpr std::array<Word, 44> kWords = {{
    {"AND", Tok::And}, {"ARRAY", Tok::Array}, {"BEGIN", Tok::Begin}, {"CASE", Tok::Case},
    {"CLASS", Tok::Class}, {"CONST", Tok::Const}, {"DIV", Tok::Div}, {"DO", Tok::Do},
    {"DOWNTO", Tok::Downto}, {"ELSE", Tok::Else}, {"END", Tok::End}, {"EXCEPT", Tok::Except},
    {"FINALLY", Tok::Finally}, {"FOR", Tok::For}, {"FUNCTION", Tok::Function},
    {"GOTO", Tok::Goto}, {"IF", Tok::If}, {"IN", Tok::In}, {"LABEL", Tok::Label},
    {"MOD", Tok::Mod}, {"NIL", Tok::Nil}, {"NOT", Tok::Not}, {"OF", Tok::Of}, {"OR", Tok::Or},
    {"PROCEDURE", Tok::Procedure}, {"PROGRAM", Tok::Program}, {"RAISE", Tok::Raise},
    {"RECORD", Tok::Record}, {"REPEAT", Tok::Repeat}, {"SET", Tok::Set}, {"SHL", Tok::Shl},
    {"SHR", Tok::Shr}, {"THEN", Tok::Then}, {"TO", Tok::To}, {"TRY", Tok::Try},
    {"TYPE", Tok::Type}, {"UNTIL", Tok::Until}, {"USES", Tok::Uses}, {"VAR", Tok::Var},
    {"WHILE", Tok::While}, {"WITH", Tok::With}, {"XOR", Tok::Xor},
    {"~", Tok::Bad}, {"~~", Tok::Bad}, // padding, never matched by an identifier
}};

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Expects the word already in upper case, since the comparison is by exact bytes. A word that the
// search cannot place is an ordinary identifier.
Tok keyword(std::string_view upper)
{
    // The range from lo up to but not including hi still holds the word if the table has it. Both
    // branches below drop mid, so the loop ends.
    size_t lo = 0, hi = kWords.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = upper.compare(kWords[mid].text);
        if (c == 0) return kWords[mid].tok;
        if (c < 0) hi = mid; else lo = mid + 1;
    }
    return Tok::Ident;
}

} // namespace

// Reads the current byte without a bounds check, so a caller must know that the end is not
// reached.
void Lexer::advance()
{
    // The next line starts one past the newline, which makes its first character column 1. Only
    // '\n' counts, so "\r\n" is one line break.
    if (m_src[m_pos] == '\n') { ++m_line; m_lineStart = m_pos + 1; }
    ++m_pos;
}

// Skips blanks and comments. Returns false with bad filled when a comment never closes.
bool Lexer::skipSpaceAndComments(Token &bad)
{
    // Goes round again after a comment, because more blanks or another comment may follow. A NUL
    // byte is not taken as a blank: it reaches next() and becomes a bad token.
    for (;;) {
        while (!atEnd() && static_cast<unsigned char>(peek()) <= ' ' && peek() != '\0') advance();
        if (atEnd()) return true;
        // Noted before the comment is entered, so one that does not close is reported at its
        // opening and not at the end of the source.
        bad.line = m_line;
        bad.col = int(m_pos - m_lineStart) + 1;
        if (peek() == '{') {
            while (!atEnd() && peek() != '}') advance();
            if (atEnd()) { bad.text = "Unexpected end of file"; return false; }
            advance();
        } else if (peek() == '(' && peek(1) == '*') {
            // Both opening characters go first; otherwise the star of "(*)" would also count as
            // part of the closing pair.
            advance(); advance();
            while (!atEnd() && !(peek() == '*' && peek(1) == ')')) advance();
            if (atEnd()) { bad.text = "Unexpected end of file"; return false; }
            advance(); advance();
        } else if (peek() == '/' && peek(1) == '/') {
            while (!atEnd() && peek() != '\n') advance();
        } else {
            return true;
        }
    }
}

Token Lexer::next()
{
    Token t;
    if (!skipSpaceAndComments(t)) { t.kind = Tok::Bad; return t; }
    t.line = m_line;
    t.col = int(m_pos - m_lineStart) + 1;
    if (atEnd()) { t.kind = Tok::Eof; return t; }
    char c = peek();
    if (identStart(c)) {
        size_t start = m_pos;
        while (!atEnd() && identChar(peek())) advance();
        t.text = std::string(m_src.substr(start, m_pos - start));
        std::string up = t.text;
        for (char &ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // PROCEDURE, with 9 letters, is the longest reserved word, so a longer name skips the
        // search.
        t.kind = up.size() <= 9 ? keyword(up) : Tok::Ident;
        return t;
    }
    // A '$' without a hex digit after it starts no number and ends as an unexpected character
    // below.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '$' && std::isxdigit(static_cast<unsigned char>(peek(1))))) {
        Token n = number();
        n.line = t.line; n.col = t.col;
        return n;
    }
    if (c == '\'' || c == '#') {
        Token s = string();
        s.line = t.line; s.col = t.col;
        return s;
    }
    // Taken before the switch so that peek() shows the second character of a pair, and so that an
    // unknown byte is passed and the next call moves on.
    advance();
    auto two = [&](char second, Tok yes, Tok no) {
        if (peek() == second) { advance(); return yes; }
        return no;
    };
    switch (c) {
    case '+': t.kind = Tok::Plus; break;
    case '-': t.kind = Tok::Minus; break;
    case '*': t.kind = Tok::Star; break;
    case '/': t.kind = Tok::Slash; break;
    case '=': t.kind = Tok::Eq; break;
    case '<':
        if (peek() == '>') { advance(); t.kind = Tok::Ne; }
        else t.kind = two('=', Tok::Le, Tok::Lt);
        break;
    case '>': t.kind = two('=', Tok::Ge, Tok::Gt); break;
    case ':': t.kind = two('=', Tok::Assign, Tok::Colon); break;
    case ';': t.kind = Tok::Semi; break;
    case ',': t.kind = Tok::Comma; break;
    case '.': t.kind = two('.', Tok::DotDot, Tok::Dot); break;
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case '[': t.kind = Tok::LBrack; break;
    case ']': t.kind = Tok::RBrack; break;
    case '^': t.kind = Tok::Caret; break;
    case '@': t.kind = Tok::At; break;
    default:
        t.kind = Tok::Bad;
        t.text = "Unexpected character";
        break;
    }
    return t;
}

Token Lexer::number()
{
    Token t;
    t.kind = Tok::Int;
    if (peek() == '$') {
        advance();
        while (!atEnd() && std::isxdigit(static_cast<unsigned char>(peek()))) {
            int d = std::isdigit(static_cast<unsigned char>(peek())) ? peek() - '0'
                                                                     : (std::toupper(peek()) - 'A' + 10);
            // Tested before the shift, which would lose any bit set in the top four. Sixteen
            // digits of F still fit, a seventeenth sets the flag.
            if (t.ival >> 60) t.overflow = true;
            t.ival = t.ival * 16 + uint64_t(d);
            advance();
        }
        return t;
    }
    size_t start = m_pos;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
        uint64_t d = uint64_t(peek() - '0');
        // Tests whether ival * 10 + d fits without overflowing itself. With ival
        // 1844674407370955161, d = 5 just fits and d = 6 sets the flag; the remaining digits are
        // still consumed, so the token ends where the literal ends.
        if (t.ival > (UINT64_MAX - d) / 10) t.overflow = true;
        t.ival = t.ival * 10 + d;
        advance();
    }
    bool real = false;
    // The digit after the point is required, so "1..5" gives 1, '..' and 5.
    if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
        real = true;
        advance();
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) advance();
    }
    // Without a digit after the 'e' or its sign the letter is left alone: "2e" is the number 2 and
    // then the identifier e.
    if ((peek() == 'e' || peek() == 'E') &&
        (std::isdigit(static_cast<unsigned char>(peek(1))) ||
         ((peek(1) == '+' || peek(1) == '-') && std::isdigit(static_cast<unsigned char>(peek(2)))))) {
        real = true;
        advance();
        if (peek() == '+' || peek() == '-') advance();
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) advance();
    }
    if (real) {
        t.kind = Tok::Real;
        // strtod() needs a terminating NUL, which a string_view does not promise, hence the copy.
        std::string text(m_src.substr(start, m_pos - start));
        t.rval = std::strtod(text.c_str(), nullptr);
    }
    return t;
}

// '...' pieces with '' for a quote, joined with #nn and #$nn character codes.
Token Lexer::string()
{
    Token t;
    t.kind = Tok::Str;
    for (;;) {
        if (peek() == '\'') {
            advance();
            for (;;) {
                if (atEnd() || peek() == '\n' || peek() == '\r') {
                    // A file cut inside a string is a cut file like any other.
                    t.kind = Tok::Bad;
                    t.text = atEnd() ? "Unexpected end of file" : "Unterminated string";
                    return t;
                }
                if (peek() == '\'') {
                    // '''' is a literal of one quote: the first opens, the middle two give the
                    // character, the last closes.
                    if (peek(1) == '\'') { t.text += '\''; advance(); advance(); continue; }
                    advance();
                    break;
                }
                t.text += peek();
                advance();
            }
        } else if (peek() == '#') {
            advance();
            uint32_t code = 0;
            // Tells a bare '#' from #0, as both leave code at 0.
            bool any = false;
            if (peek() == '$') {
                advance();
                while (!atEnd() && std::isxdigit(static_cast<unsigned char>(peek()))) {
                    int d = std::isdigit(static_cast<unsigned char>(peek())) ? peek() - '0'
                                                                             : (std::toupper(peek()) - 'A' + 10);
                    code = code * 16 + uint32_t(d);
                    if (code > 255) code = 256;
                    any = true;
                    advance();
                }
            } else {
                while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
                    code = code * 10 + uint32_t(peek() - '0');
                    // Holding the value at 256 keeps a long run of digits from wrapping back into
                    // range: #300 goes 3, 30, 256 and is refused.
                    if (code > 255) code = 256;
                    any = true;
                    advance();
                }
            }
            if (!any || code > 255) {
                t.kind = Tok::Bad;
                t.text = "Invalid character code";
                return t;
            }
            t.text += char(code);
        } else {
            return t;
        }
    }
}

const char *tokName(Tok t)
{
    switch (t) {
    case Tok::Eof: return "end of file";
    case Tok::Ident: return "identifier";
    case Tok::Int: case Tok::Real: return "number";
    case Tok::Str: return "string";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Le: return "'<='";
    case Tok::Gt: return "'>'";
    case Tok::Ge: return "'>='";
    case Tok::Assign: return "':='";
    case Tok::Colon: return "':'";
    case Tok::Semi: return "';'";
    case Tok::Comma: return "','";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBrack: return "'['";
    case Tok::RBrack: return "']'";
    case Tok::Caret: return "'^'";
    case Tok::At: return "'@'";
    case Tok::Bad: return "invalid token";
    // What is left is the run from And to Xor, so the index below stays inside the table.
    default: break;
    }
    static constexpr const char *kNames[] = {
        "AND", "ARRAY", "BEGIN", "CASE", "CLASS", "CONST", "DIV", "DO", "DOWNTO", "ELSE", "END",
        "EXCEPT", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF", "IN", "LABEL", "MOD", "NIL", "NOT",
        "OF", "OR", "PROCEDURE", "PROGRAM", "RAISE", "RECORD", "REPEAT", "SET", "SHL", "SHR",
        "THEN", "TO", "TRY", "TYPE", "UNTIL", "USES", "VAR", "WHILE", "WITH", "XOR"};
    // Checks the count only; two names in the wrong order would compile and give wrong messages.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Tok::Xor) - size_t(Tok::And) + 1);
    return kNames[size_t(t) - size_t(Tok::And)];
}

} // namespace qo::script
