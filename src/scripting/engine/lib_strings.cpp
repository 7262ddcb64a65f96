// SPDX-License-Identifier: GPL-3.0-or-later
// String routines of the SYSTEM unit. Strings are byte strings, indexed from 1.
#include "scripting/engine/library_builder.h"

#include <algorithm>
#include <cctype>

namespace qo::script {
namespace {

// Native text routines that scripts call by Pascal declarations. Each one reads its arguments from
// the array a by position and leaves a function result in r, while the procedures store the new
// text back into the variable slot that argVar returns. Text is not edited in place: a routine
// copies it to a std::string, changes the copy and hands it to rt.str. Routines that lengthen text
// by a script's count ask reserveBytes first. registerStrings binds each function to its
// declaration, so the positions used here must match the parameter order there.
void strLen(RunState &, Value *a, Value &r) { r.i = int64_t(argStr(a, 0).size()); }

void setLengthStr(RunState &rt, Value *a, Value &)
{
    Value &s = argVar(a, 0);
    int64_t n = argInt(a, 1);
    // A length of zero or less drops the reference, so no object is created for the empty string.
    if (n <= 0) { s.r.reset(); return; }
    reserveBytes(rt, size_t(n));
    std::string t(strOf(s));
    // Growth fills with blanks and shrinking cuts the tail: 'ab' set to length 4 becomes 'ab' plus
    // two blanks.
    t.resize(size_t(n), ' ');
    s = rt.str(std::move(t));
}

void copy(RunState &rt, Value *a, Value &r)
{
    std::string_view s = argStr(a, 0);
    int64_t from = argInt(a, 1), count = argInt(a, 2);
    // A start below 1 moves to 1 without shortening the count, so Copy('hello', -2, 3) gives
    // 'hel'.
    if (from < 1) from = 1;
    // Leaving early keeps r as it was passed in. The test also keeps substr from throwing on a
    // start past the end; a count that runs too far is cut by substr itself, so Copy('hello', 4,
    // 10) gives 'lo'.
    if (count <= 0 || uint64_t(from) > s.size()) return;
    r = rt.str(std::string(s.substr(size_t(from - 1), size_t(count))));
}

void pos(RunState &, Value *a, Value &r)
{
    std::string_view sub = argStr(a, 0), s = argStr(a, 1);
    // find would report an empty text at offset 0, which would become position 1, so this case is
    // answered with 0 first.
    if (sub.empty()) { r.i = 0; return; }
    size_t p = s.find(sub);
    r.i = p == std::string_view::npos ? 0 : int64_t(p) + 1;
}

void del(RunState &rt, Value *a, Value &)
{
    Value &s = argVar(a, 0);
    int64_t from = argInt(a, 1), count = argInt(a, 2);
    std::string_view v = strOf(s);
    // Unlike copy, a start below 1 is not clamped: the call changes nothing. Delete on 'hello'
    // with 2 and 3 erases offsets 1 to 3 and leaves 'ho'.
    if (from < 1 || uint64_t(from) > v.size() || count <= 0) return;
    std::string t(v);
    t.erase(size_t(from - 1), size_t(count));
    s = rt.str(std::move(t));
}

void insert(RunState &rt, Value *a, Value &)
{
    std::string_view sub = argStr(a, 0);
    Value &s = argVar(a, 1);
    int64_t at = argInt(a, 2);
    std::string t(strOf(s));
    if (at < 1) at = 1;
    // The index ends up between 1 and size + 1, the last meaning append: inserting 'X' into 'abc'
    // at 9 gives at = 4, offset 3 and 'abcX'.
    if (uint64_t(at) > t.size() + 1) at = int64_t(t.size()) + 1;
    reserveBytes(rt, checkedAdd(t.size(), sub.size()));
    t.insert(size_t(at - 1), sub);
    s = rt.str(std::move(t));
}

// The case function is a template argument, so each instance has the plain NativeFn signature and
// can be registered directly. Bytes from 128 up pass through unchanged, which is the difference
// from the Ansi forms.
template <int (*F)(int)>
void mapChars(RunState &rt, Value *a, Value &r)
{
    std::string t(argStr(a, 0));
    for (char &c : t)
        if (static_cast<unsigned char>(c) < 128) c = char(F(static_cast<unsigned char>(c)));
    r = rt.str(std::move(t));
}

// Windows-1252 letters above 127 change case as well in the Ansi forms.
char ansiUpper(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 128) return char(std::toupper(u));
    // Small accented letters lie 0x20 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the
    // division sign and has no case.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return char(u - 0x20);
    if (u == 0x9A || u == 0x9C || u == 0x9E) return char(u - 0x10);
    // This letter is handled apart because its capital is at 0x9F; subtracting 0x20 would give
    // 0xDF, a different letter.
    if (u == 0xFF) return char(0x9F);
    return c;
}
char ansiLower(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 128) return char(std::tolower(u));
    // Mirrors the range in ansiUpper, leaving out the multiplication sign 0xD7. 0xDF lies outside
    // both ranges and keeps its value.
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 0x20);
    if (u == 0x8A || u == 0x8C || u == 0x8E) return char(u + 0x10);
    if (u == 0x9F) return char(0xFF);
    return c;
}
void ansiUpperCase(RunState &rt, Value *a, Value &r)
{
    std::string t(argStr(a, 0));
    for (char &c : t) c = ansiUpper(c);
    r = rt.str(std::move(t));
}
void ansiLowerCase(RunState &rt, Value *a, Value &r)
{
    std::string t(argStr(a, 0));
    for (char &c : t) c = ansiLower(c);
    r = rt.str(std::move(t));
}

// Counts control bytes such as tab, line break and zero as blank too. Without the cast, bytes
// above 127 would be negative where char is signed and would be trimmed as well.
bool blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
void trim(RunState &rt, Value *a, Value &r)
{
    // Only the view shrinks, so the text is copied once at the end. Text made only of blanks is
    // emptied by the first loop.
    std::string_view s = argStr(a, 0);
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    r = rt.str(std::string(s));
}
void trimLeft(RunState &rt, Value *a, Value &r)
{
    std::string_view s = argStr(a, 0);
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    r = rt.str(std::string(s));
}
void trimRight(RunState &rt, Value *a, Value &r)
{
    std::string_view s = argStr(a, 0);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    r = rt.str(std::string(s));
}

void strGet(RunState &, Value *a, Value &r)
{
    std::string_view s = strOf(argVar(a, 0));
    int64_t i = argInt(a, 1);
    // Raises for an index outside 1 to the length, so an empty string fails for any index.
    if (i < 1 || uint64_t(i) > s.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
    r.i = static_cast<unsigned char>(s[size_t(i - 1)]);
}

// The value comes first and the string last, unlike strGet. Each call copies the whole string to
// change one byte, so filling a long string in a loop costs one full copy per step.
void strSet(RunState &rt, Value *a, Value &)
{
    char c = char(argInt(a, 0));
    int64_t i = argInt(a, 1);
    Value &s = argVar(a, 2);
    std::string t(strOf(s));
    if (i < 1 || uint64_t(i) > t.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
    t[size_t(i - 1)] = c;
    s = rt.str(std::move(t));
}

void stringOfChar(RunState &rt, Value *a, Value &r)
{
    int64_t n = argInt(a, 1);
    if (n <= 0) return;
    reserveBytes(rt, size_t(n));
    r = rt.str(std::string(size_t(n), char(argInt(a, 0))));
}

void replicate(RunState &rt, Value *a, Value &r)
{
    std::string_view s = argStr(a, 0);
    int64_t n = argInt(a, 1);
    if (n <= 0 || s.empty()) return;
    // The product is checked before it is used, since a wrapped total would reserve too little for
    // the loop below.
    size_t total = checkedMul(s.size(), size_t(n));
    reserveBytes(rt, total);
    std::string t;
    t.reserve(total);
    for (int64_t k = 0; k < n; ++k) t.append(s);
    r = rt.str(std::move(t));
}

// The length is the total width wanted, and text already that long is returned uncut. PadZ('7', 3)
// adds two zeros in front and gives '007'; a sign gets no special care, so '-5' at width 4 becomes
// '00-5'.
void pad(RunState &rt, Value *a, Value &r, bool left, char fill)
{
    std::string t(argStr(a, 0));
    int64_t n = argInt(a, 1);
    // Compared as signed numbers, so a negative width counts as too small instead of turning into
    // a huge unsigned one.
    if (n > int64_t(t.size())) {
        reserveBytes(rt, size_t(n));
        if (left) t.insert(0, size_t(n) - t.size(), fill);
        else t.append(size_t(n) - t.size(), fill);
    }
    r = rt.str(std::move(t));
}
void padL(RunState &rt, Value *a, Value &r) { pad(rt, a, r, true, ' '); }
void padR(RunState &rt, Value *a, Value &r) { pad(rt, a, r, false, ' '); }
void padZ(RunState &rt, Value *a, Value &r) { pad(rt, a, r, true, '0'); }

int up(int c) { return std::toupper(c); }
int low(int c) { return std::tolower(c); }

} // namespace

void registerStrings(LibraryBuilder &b)
{
    // Hidden helpers are kept in a separate map under this exact spelling and are not found by the
    // lookup for free routines.
    b.hidden("StrLen", "function StrLen(S: String): Integer", strLen);
    b.hidden("SetLengthStr", "procedure SetLengthStr(var S: String; N: Integer)", setLengthStr);
    b.add("function Copy(S: String; Index, Count: Integer): String", copy);
    b.add("function Pos(SubStr, S: String): Integer", pos);
    b.add("procedure Delete(var S: String; Index, Count: Integer)", del);
    b.add("procedure Insert(Source: String; var S: String; Index: Integer)", insert);
    b.add("function UpperCase(S: String): String", mapChars<up>);
    b.add("function LowerCase(S: String): String", mapChars<low>);
    b.add("function AnsiUpperCase(S: String): String", ansiUpperCase);
    b.add("function AnsiLowerCase(S: String): String", ansiLowerCase);
    b.add("function Trim(S: String): String", trim);
    b.add("function TrimLeft(S: String): String", trimLeft);
    b.add("function TrimRight(S: String): String", trimRight);
    b.add("function StrGet(var S: String; I: Integer): Char", strGet);
    b.add("procedure StrSet(C: Char; I: Integer; var S: String)", strSet);
    // Strings are byte strings, so the wide forms are the same routines.
    b.add("function WStrGet(var S: WideString; I: Integer): WideChar", strGet);
    // Bound to the same function as StrSet, so both declarations must keep the order value, index,
    // string.
    b.add("procedure WStrSet(C: WideChar; I: Integer; var S: WideString)", strSet);
    b.add("function StringOfChar(C: Char; Count: Integer): String", stringOfChar);
    b.add("function Replicate(S: String; Count: Integer): String", replicate);
    b.add("function PadL(S: String; Len: Integer): String", padL);
    b.add("function PadR(S: String; Len: Integer): String", padR);
    b.add("function PadZ(S: String; Len: Integer): String", padZ);
}

} // namespace qo::script
