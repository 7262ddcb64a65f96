// SPDX-License-Identifier: GPL-3.0-or-later
// The whole registration table and the reading of declaration texts.
#include "scripting/routine_table.h"

#include <cctype>

namespace qo::scripting {

// Joins the families' rows into one table and reads a declaration text into a name, parameter
// kinds and a result kind. parseDeclaration moves a Scanner over the text token by token and asks
// kindOfType for the kind behind each type word. A text is accepted whole or gives nullopt, so a
// caller gets no half-read declaration. The table is built on the first call, and later calls
// return the same vector.
const std::vector<RoutineRow> &routineTable()
{
    // A function-local static is initialised once even when two threads arrive together, so later
    // callers share the finished table without a lock of their own.
    static const std::vector<RoutineRow> table = [] {
        std::vector<RoutineRow> rows;
        // The order here is the order of the rows. Rows are copied, but their declaration and
        // params still point at storage the families own, which must outlive the table.
        for (auto family : {hostEventRoutines, spotRoutines, speechRoutines, mediaRoutines, avatarRoutines,
                            spriteRoutines, gameRoutines,
                            labelRoutines, textRoutines, userRoutines, ownAvRoutines, spriteAnimationRoutines,
                            roomSpriteRoutines, drawingRoutines, recordRoutines})
            for (const RoutineRow &r : family())
                rows.push_back(r);
        return rows;
    }();
    return table;
}

namespace {

std::string upper(std::string_view s)
{
    std::string u(s);
    // toupper is undefined for negative values other than EOF, hence the unsigned char step where
    // char is signed.
    for (char &c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Case does not matter; a type word outside these lists gives nullopt, which makes
// parseDeclaration reject the whole text.
std::optional<ValueKind> kindOfType(std::string_view type)
{
    const std::string t = upper(type);
    for (const char *n : {"INTEGER", "WORD", "CARDINAL", "LONGINT", "LONGWORD", "BYTE", "SMALLINT", "SHORTINT", "INT64"})
        if (t == n)
            return ValueKind::Integer;
    for (const char *n : {"DOUBLE", "REAL", "SINGLE", "EXTENDED", "TDATETIME"})
        if (t == n)
            return ValueKind::Real;
    if (t == "BOOLEAN")
        return ValueKind::Boolean;
    if (t == "STRING")
        return ValueKind::String;
    if (t == "CHAR")
        return ValueKind::Char;
    return std::nullopt;
}

// A tiny scanner over one declaration: identifiers and the punctuation ( ) : ; ,
struct Scanner {
    std::string_view s;
    std::size_t i = 0;
    void blanks()
    {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    }
    // Gives an empty string when no name starts here, which the parser takes as failure. A leading
    // digit is accepted.
    std::string ident()
    {
        blanks();
        const std::size_t b = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        return std::string(s.substr(b, i - b));
    }
    // On a mismatch only blanks are skipped, so the caller can try another token at the same
    // place.
    bool eat(char c)
    {
        blanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        blanks();
        return i == s.size();
    }
};

} // namespace

// Procedure Name [ ( [Var] A, B : Type { ; [Var] C : Type } ) ] [ ; ]
// Function  Name [ ( ... ) ] : Type [ ; ]
std::optional<ParsedDeclaration> parseDeclaration(std::string_view text)
{
    Scanner sc{text};
    const std::string head = upper(sc.ident());
    const bool function = head == "FUNCTION";
    if (!function && head != "PROCEDURE")
        return std::nullopt;
    ParsedDeclaration d;
    d.name = sc.ident();
    if (d.name.empty())
        return std::nullopt;
    if (sc.eat('(')) {
        if (!sc.eat(')')) {
            do {
                // Var looks like any other identifier, so the first word is read ahead; if it is
                // not Var, the scanner goes back and reads it again as a name.
                std::size_t mark = sc.i;
                bool byRef = upper(sc.ident()) == "VAR";
                if (!byRef)
                    sc.i = mark;
                std::size_t names = 0;
                do {
                    if (sc.ident().empty())
                        return std::nullopt;
                    ++names;
                } while (sc.eat(','));
                if (!sc.eat(':'))
                    return std::nullopt;
                const auto kind = kindOfType(sc.ident());
                if (!kind)
                    return std::nullopt;
                // The kind and the Var flag hold for the whole group: "Var A, B : Integer; C :
                // String" adds two Integer entries with byRef true, then one String entry with
                // byRef false.
                d.params.insert(d.params.end(), names, ParamSpec{*kind, byRef});
            } while (sc.eat(';'));
            if (!sc.eat(')'))
                return std::nullopt;
        }
    }
    if (function) {
        if (!sc.eat(':'))
            return std::nullopt;
        const auto kind = kindOfType(sc.ident());
        if (!kind)
            return std::nullopt;
        d.result = {*kind, false};
    }
    sc.eat(';');
    if (!sc.atEnd())
        return std::nullopt;
    return d;
}

} // namespace qo::scripting
