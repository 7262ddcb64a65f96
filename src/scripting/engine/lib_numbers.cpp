// SPDX-License-Identifier: GPL-3.0-or-later
// Number routines, conversions, dynamic array helpers and exception inquiries of the SYSTEM unit.
#include "scripting/engine/library_builder.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qo::script {
namespace {

// Implements number and text conversions, basic arithmetic, dynamic array length and the routines
// with which scripts raise and inspect exceptions. Each adapter reads its arguments by position,
// leaves its result in r and reports bad input by raising an error, except the Def variants, which
// return their default. Text goes through parseInt for 32-bit and parseInt64 for 64-bit integers,
// both of which return false and leave the choice of error or default to the caller. The exception
// inquiries read the error currently held by the run state.
void intToStr(RunState &rt, Value *a, Value &r) { r = rt.str(std::to_string(argInt(a, 0))); }

void intToHex(RunState &rt, Value *a, Value &r)
{
    int64_t v = argInt(a, 0);
    // Digits is a minimum width, so 255 with 4 gives 00FF. The limit of 32 keeps the padded text
    // within buf.
    int64_t digits = std::clamp<int64_t>(argInt(a, 1), 0, 32);
    char buf[40];
    // Negative Integers show their 32-bit pattern, as Integer arguments are.
    uint64_t u = v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v);
    std::snprintf(buf, sizeof buf, "%0*llX", int(digits), static_cast<unsigned long long>(u));
    r = rt.str(buf);
}

// The whole text as a decimal or $hex integer, blanks around allowed; false when it is not one.
bool parseInt(std::string_view s, int64_t &out)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool neg = false;
    // The sign comes before the base prefix, so -$10 is read as -16.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) { neg = s.front() == '-'; s.remove_prefix(1); }
    int base = 10;
    // A lone $ leaves no digits and is refused below. A lone 0x is too short for the prefix test
    // and fails as a decimal at the x.
    if (!s.empty() && s.front() == '$') { base = 16; s.remove_prefix(1); }
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) { base = 16; s.remove_prefix(2); }
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * uint64_t(base) + uint64_t(d);
        // Tested after every digit, so v is small enough before the next multiplication that 64
        // bits cannot overflow.
        if (v > (uint64_t(1) << 32)) return false;
    }
    int64_t sv = neg ? -int64_t(v) : int64_t(v);
    // Decimal text must fit an Integer: -2147483648 is accepted, 2147483648 is not.
    if (base == 10 && (sv < INT32_MIN || sv > INT32_MAX)) return false;
    // Unsigned hex text is taken as a 32-bit pattern, so $FFFFFFFF becomes -1.
    if (base == 16 && !neg && v <= UINT32_MAX) sv = int32_t(uint32_t(v));
    out = sv;
    return true;
}

void strToInt(RunState &, Value *a, Value &r)
{
    int64_t v;
    if (!parseInt(argStr(a, 0), v))
        raise(ErrorCode::ConvertError, "'" + std::string(argStr(a, 0)) + "' is not a valid integer value");
    r.i = v;
}

void strToInt64(RunState &, Value *a, Value &r)
{
    int64_t v;
    if (!parseInt64(argStr(a, 0), v, false))
        raise(ErrorCode::ConvertError, "'" + std::string(argStr(a, 0)) + "' is not a valid integer value");
    r.i = v;
}

void strToInt64Def(RunState &, Value *a, Value &r)
{
    int64_t v;
    // The default is read only when the text does not parse.
    r.i = parseInt64(argStr(a, 0), v, false) ? v : argInt(a, 1);
}

void strToUInt64(RunState &, Value *a, Value &r)
{
    int64_t v;
    if (!parseInt64(argStr(a, 0), v, true))
        raise(ErrorCode::ConvertError, "'" + std::string(argStr(a, 0)) + "' is not a valid integer value");
    // Values above the Int64 range are held as their bits: 18446744073709551615 is stored as -1,
    // and uintToStr turns it back into the same digits.
    r.i = v;
}

void uintToStr(RunState &rt, Value *a, Value &r) { r = rt.str(std::to_string(uint64_t(argInt(a, 0)))); }

void strToIntDef(RunState &, Value *a, Value &r)
{
    int64_t v;
    r.i = parseInt(argStr(a, 0), v) ? v : argInt(a, 1);
}

void strToFloat(RunState &, Value *a, Value &r)
{
    // strtod needs text ending in a zero byte, which a string view does not promise, hence the
    // copy.
    std::string s(argStr(a, 0));
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    std::string t = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    char *end = nullptr;
    errno = 0;
    double d = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // strtod also reads hexadecimal floats, which scripts may not use; the letters x and p give
    // them away.
    bool hex = t.find_first_of("xXpP") != std::string::npos;
    // end must have reached the end of the text, so 1.5abc is refused. The finite test turns away
    // infinities, NaN and numbers too large for a Double, such as 1e999.
    if (t.empty() || hex || !end || *end != '\0' || !std::isfinite(d) || t == "nan" || t == "inf")
        raise(ErrorCode::ConvertError, "'" + s + "' is not a valid floating point value");
    r.d = d;
}

void floatToStr(RunState &rt, Value *a, Value &r) { r = rt.str(formatFloat(argReal(a, 0))); }

// Negates in unsigned arithmetic because the lowest Int64 has no positive counterpart; that value
// comes back unchanged.
void absI(RunState &, Value *a, Value &r) { int64_t v = argInt(a, 0); r.i = v < 0 ? int64_t(0 - uint64_t(v)) : v; }
void absR(RunState &, Value *a, Value &r) { r.d = std::fabs(argReal(a, 0)); }
void sqrtR(RunState &, Value *a, Value &r)
{
    // Only values below zero raise; a NaN fails the comparison and passes through to the result.
    if (argReal(a, 0) < 0) raise(ErrorCode::InvalidOperation, "Invalid floating point operation");
    r.d = std::sqrt(argReal(a, 0));
}
void sinR(RunState &, Value *a, Value &r) { r.d = std::sin(argReal(a, 0)); }
void cosR(RunState &, Value *a, Value &r) { r.d = std::cos(argReal(a, 0)); }
void piR(RunState &, Value *, Value &r) { r.d = 3.14159265358979323846; }
void intR(RunState &, Value *a, Value &r) { r.d = std::trunc(argReal(a, 0)); }
// The fraction keeps the sign of the number: -2.75 gives -0.75, matching the -2 of intR.
void fracR(RunState &, Value *a, Value &r) { r.d = argReal(a, 0) - std::trunc(argReal(a, 0)); }

int64_t toInt64(double d)
{
    // Converting a double outside the target range is undefined in C++, so it is refused first.
    // The bounds differ because -2^63 fits into an Int64 and 2^63 does not.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        raise(ErrorCode::InvalidOperation, "Invalid floating point operation");
    return int64_t(d);
}
// Round to nearest, halves to even (the rounding of the FPU's default mode).
void roundR(RunState &, Value *a, Value &r) { r.i = toInt64(std::nearbyint(argReal(a, 0))); }
void truncR(RunState &, Value *a, Value &r) { r.i = toInt64(std::trunc(argReal(a, 0))); }

void arrLen(RunState &, Value *a, Value &r)
{
    ArrObj *arr = arrOf(a[0]);
    // An empty dynamic array is nil, so its length is 0.
    r.i = arr ? int64_t(arr->m_elems.size()) : 0;
}

// SetLength of a dynamic array: a new block when shared or resized, defaults for new elements.
void setLengthArr(RunState &rt, Value *a, Value &)
{
    Value &v = argVar(a, 0);
    int64_t n = argInt(a, 1);
    int init = int(argInt(a, 2));
    // Length zero or less drops the reference instead of making an empty block, which arrLen then
    // reports as 0.
    if (n <= 0) { v.r.reset(); return; }
    // Refuses huge lengths before anything is allocated; n is positive here, so the cast does not
    // change it.
    if (uint64_t(n) > (uint64_t(1) << 31)) raise(ErrorCode::OutOfMemory);
    ArrObj *old = arrOf(v);
    size_t keep = old ? std::min(old->m_elems.size(), size_t(n)) : 0;
    // Nothing to do only if this variable is the sole holder and the size already fits. A shared
    // block of the same size is still copied, so later writes do not show in other variables.
    if (old && old->m_refs == 1 && old->m_elems.size() == size_t(n)) return;
    auto *na = new ArrObj(&rt.budget(), size_t(n));
    // hold owns the new block from here on, so it is released if makeDefault throws.
    Ref hold(na);
    for (size_t k = 0; k < keep; ++k) {
        // The element type is not known here, so both i and r are carried over.
        na->m_elems[k].i = old->m_elems[k].i;
        na->m_elems[k].r = old->m_elems[k].r;
    }
    // A negative init leaves the added elements as the ArrObj constructor made them.
    if (init >= 0)
        for (size_t k = keep; k < size_t(n); ++k) na->m_elems[k] = rt.makeDefault(init);
    // The variable switches over only once the new block is complete; until then an error leaves
    // it with its old array.
    v.r = std::move(hold);
}

// The code a script-named kind runs as: the engine's own kinds keep their code, so a handler or
// the host sees a raised division by zero as one; the budget, depth and cancel codes stay the
// engine's alone (a script cannot raise an error that passes every handler).
ErrorCode codeOfKind(ExceptionKind k)
{
    switch (k) {
    case ExceptionKind::DivideByZero: return ErrorCode::DivisionByZero;
    case ExceptionKind::OutOfRange: return ErrorCode::OutOfRange;
    case ExceptionKind::NullPointerException: return ErrorCode::NilObject;
    case ExceptionKind::TypeMismatch: return ErrorCode::TypeMismatch;
    // Several kinds share this code, including numbers that match no named kind.
    default: return ErrorCode::Exception;
    }
}

void raiseException(RunState &, Value *a, Value &)
{
    auto kind = ExceptionKind(argInt(a, 0));
    // The kind travels beside the code because many kinds map to ErrorCode::Exception and could
    // not be told apart by the code alone.
    throw ScriptError{codeOfKind(kind), std::string(argStr(a, 1)), kind};
}

void raiseLast(RunState &rt, Value *, Value &)
{
    const RunError *e = rt.currentError();
    // Outside of error handling there is nothing to raise again, and the call has no effect.
    if (!e) return;
    // Throws a copy of the whole error, so its kind, text, procedure and line remain those of the
    // first raise.
    throw RunError(*e);
}

// Without a current error the result is 0, which is ErNoError in the enumeration registered below.
void excType(RunState &rt, Value *, Value &r) { r.i = rt.currentError() ? int64_t(rt.currentError()->kind()) : 0; }
void excParam(RunState &rt, Value *, Value &r) { if (rt.currentError()) r = rt.str(rt.currentError()->param); }
void excProc(RunState &rt, Value *, Value &r) { r.i = rt.currentError() ? rt.currentError()->proc : 0; }
void excPos(RunState &rt, Value *, Value &r) { r.i = rt.currentError() ? rt.currentError()->line : 0; }
void excToString(RunState &rt, Value *a, Value &r)
{
    r = rt.str(kindText(ExceptionKind(argInt(a, 0)), std::string(argStr(a, 1))));
}

} // namespace

// The whole text as a 64-bit decimal or $hex integer, blanks around allowed; unsigned takes no
// sign and the full unsigned range (its bits are held in an Int64).
bool parseInt64(std::string_view s, int64_t &out, bool isUnsigned)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool neg = false;
    // In unsigned mode the sign stays in the text and from_chars then refuses it, so -1 and +1
    // both fail.
    if (!isUnsigned && !s.empty() && (s.front() == '-' || s.front() == '+')) { neg = s.front() == '-'; s.remove_prefix(1); }
    int base = 10;
    if (!s.empty() && s.front() == '$') { base = 16; s.remove_prefix(1); }
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) { base = 16; s.remove_prefix(2); }
    if (s.empty()) return false;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // Overflow shows in ec, and a stray character such as the x in 12x shows as end stopping
    // short.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    // The negative side reaches one further: 9223372036854775808 is accepted only after a minus.
    // Hex text is exempt, so $FFFFFFFFFFFFFFFF gives -1.
    if (!isUnsigned && base == 10 && v > (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return false;
    // Subtracting in unsigned arithmetic also works for the lowest Int64, whose magnitude does not
    // fit a signed value.
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

std::string formatFloat(double d)
{
    // Handled first so that the spelling of these values does not depend on the C library.
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    char buf[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
    std::snprintf(buf, sizeof buf, "%.15G", d);
    std::string s = buf;
    // "%G" keeps trailing zeros out already; write the exponent without leading zeros and with a
    // sign only when negative: 1E20, 1E-5.
    size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        bool neg = ex[0] == '-';
        // The sign is removed before the zeros are: in 1E-05 the part after E is -05, neg is
        // noted, 05 becomes 5 and the minus is put back.
        if (ex[0] == '-' || ex[0] == '+') ex = ex.substr(1);
        while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
        s = mant + "E" + (neg ? "-" : "") + ex;
    }
    return s;
}

// Declarations and functions are tied by parameter position, and one function may serve several
// names: intToStr covers both signed conversions, uintToStr both unsigned ones.
void registerNumbers(LibraryBuilder &b)
{
    b.add("function IntToStr(I: Int64): String", intToStr);
    b.add("function IntToHex(Value: Int64; Digits: Integer): String", intToHex);
    b.add("function StrToInt(S: String): Integer", strToInt);
    b.add("function StrToIntDef(S: String; Default: Integer): Integer", strToIntDef);
    b.add("function Int64ToStr(I: Int64): String", intToStr);
    b.add("function StrToInt64(S: String): Int64", strToInt64);
    b.add("function StrToInt64Def(S: String; Default: Int64): Int64", strToInt64Def);
    b.add("function UIntToStr(I: Cardinal): String", uintToStr);
    b.add("function StrToUInt64(S: String): UInt64", strToUInt64);
    b.add("function UInt64ToStr(I: UInt64): String", uintToStr);
    b.add("function StrToFloat(S: String): Double", strToFloat);
    b.add("function FloatToStr(D: Double): String", floatToStr);
    b.hidden("AbsI", "function AbsI(I: Int64): Int64", absI);
    b.hidden("AbsR", "function AbsR(D: Double): Double", absR);
    b.add("function Sqrt(D: Double): Double", sqrtR);
    b.add("function Sin(D: Double): Double", sinR);
    b.add("function Cos(D: Double): Double", cosR);
    b.add("function Pi: Double", piR);
    b.add("function Int(D: Double): Double", intR);
    b.add("function Frac(D: Double): Double", fracR);
    b.add("function Round(D: Double): Int64", roundR);
    b.add("function Trunc(D: Double): Int64", truncR);
    b.hidden("ArrLen", "function ArrLen(const A: array of const): Integer", arrLen);
    // A is declared as Integer, yet setLengthArr treats that argument as an array through arrOf.
    b.hidden("SetLengthArr", "procedure SetLengthArr(var A: Integer; N: Integer; Init: Integer)", setLengthArr);
    // The order is fixed: a name's position is the number that raiseException and excToString cast
    // to ExceptionKind and that excType returns. Inserting or moving a name would shift all those
    // after it.
    b.enumeration("TIFException", {"ErNoError", "erCannotImport", "erInvalidType", "ErInternalError",
        "erInvalidHeader", "erInvalidOpcode", "erInvalidOpcodeParameter", "erNoMainProc", "erOutOfGlobalVarsRange",
        "erOutOfProcRange", "ErOutOfRange", "erOutOfStackRange", "ErTypeMismatch", "erUnexpectedEof",
        "erVersionError", "ErDivideByZero", "ErMathError", "erCouldNotCallProc", "erOutofRecordRange",
        "erOutOfMemory", "erException", "erNullPointerException", "erNullVariantError",
        "erInterfaceNotSupported", "erCustomError"});
    b.add("procedure RaiseException(Ex: TIFException; Param: String)", raiseException);
    b.add("procedure RaiseLastException", raiseLast);
    b.add("function ExceptionType: TIFException", excType);
    b.add("function ExceptionParam: String", excParam);
    b.add("function ExceptionProc: Cardinal", excProc);
    b.add("function ExceptionPos: Cardinal", excPos);
    b.add("function ExceptionToString(Er: TIFException; Param: String): String", excToString);
}

} // namespace qo::script
