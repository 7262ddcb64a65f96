// SPDX-License-Identifier: GPL-3.0-or-later
// Lexer of the Pascal dialect: case-insensitive words, the three comment forms, '...' strings with
// '' and #nn / #$nn joins, $hex and decimal numbers. Any byte sequence tokenises in linear time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qo::script {

enum class Tok : uint8_t {
    Eof, Ident, Int, Real, Str,
    // punctuation
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, Assign, Colon, Semi, Comma, Dot, DotDot,
    LParen, RParen, LBrack, RBrack, Caret, At,
    // reserved words (ORDER: keep in step with the word table in lexer.cpp)
    And, Array, Begin, Case, Class, Const, Div, Do, Downto, Else, End, Except, Finally, For,
    Function, Goto, If, In, Label, Mod, Nil, Not, Of, Or, Procedure, Program, Raise, Record,
    Repeat, Set, Shl, Shr, Then, To, Try, Type, Until, Uses, Var, While, With, Xor,
    Bad, // a byte that starts no token, an unterminated string or comment
};

struct Token
{
    Tok kind = Tok::Eof;
    int line = 1, col = 1;
    std::string text;    // identifier as written; string literal bytes; bad-token reason
    uint64_t ival = 0;   // Int value
    bool overflow = false; // Int literal beyond 64 bits
    double rval = 0;
};

class Lexer
{
public:
    explicit Lexer(std::string_view src) : m_src(src) {}
    Token next();

private:
    bool skipSpaceAndComments(Token &bad);
    char peek(size_t k = 0) const { return m_pos + k < m_src.size() ? m_src[m_pos + k] : '\0'; }
    bool atEnd() const { return m_pos >= m_src.size(); }
    void advance();
    Token number();
    Token string();

    std::string_view m_src;
    size_t m_pos = 0;
    int m_line = 1;
    size_t m_lineStart = 0;
};

const char *tokName(Tok t);

} // namespace qo::script
