// SPDX-License-Identifier: GPL-3.0-or-later
// Variant values: a Variant slot holds a reference to an immutable VarObj (a null reference is
// Unassigned). The compiler turns every conversion and every operator with a Variant operand into
// a call of the helpers here, so typed code never pays for them.
#include "scripting/engine/library_builder.h"

#include <cmath>
#include <cstdlib>

namespace qo::script {
namespace {

// Gives Variant slots their run-time typing. The make functions wrap a value in a new VarObj
// charged to the run's budget; kindOf tells what a slot holds, and numOf, toInt, toStr and toBool
// convert it back. arith and compare look at both kinds first, then convert the operands and build
// a fresh result, leaving the operands unchanged. Null passes through arithmetic but raises in the
// conversions, while Unassigned counts as zero or empty text. registerVariants publishes the
// compiler's helpers as hidden routines and the rest under script names.
enum class VK : uint8_t { Empty, Null, Int, Real, Str, Bool };

// The kind decides which field counts: i for Int and Bool, d for Real, s for Str, none for Null.
// No object here is made with kind Empty, since the null reference stands for it.
struct VarObj : HeapObj
{
    VarObj(Budget *b, VK k) : HeapObj(b), kind(k) { recharge(sizeof(VarObj)); }
    VK kind;
    int64_t i = 0;
    double d = 0;
    std::string s;
};

// Operator codes the compiler passes (VarOpCode in the parser keeps the same order).
enum ArithOp { AAdd, ASub, AMul, ASlash, ADiv, AMod, AAnd, AOr, AXor };

// An unchecked cast: the slot must hold a VarObj and not be null, so call kindOf first.
const VarObj *varOf(const Value &v) { return static_cast<const VarObj *>(v.r.get()); }
VK kindOf(const Value &v) { return v.r ? varOf(v)->kind : VK::Empty; }

Value make(RunState &rt, VK k)
{
    Value v;
    v.r = Ref(new VarObj(&rt.budget(), k));
    return v;
}
Value makeInt(RunState &rt, int64_t i)
{
    Value v = make(rt, VK::Int);
    // Filling the field right after make, before the value leaves the function, keeps the object
    // immutable for everyone who gets it.
    static_cast<VarObj *>(v.r.get())->i = i;
    return v;
}
Value makeReal(RunState &rt, double d)
{
    Value v = make(rt, VK::Real);
    static_cast<VarObj *>(v.r.get())->d = d;
    return v;
}
Value makeBool(RunState &rt, bool b)
{
    Value v = make(rt, VK::Bool);
    static_cast<VarObj *>(v.r.get())->i = b;
    return v;
}
Value makeStrVar(RunState &rt, std::string s)
{
    reserveBytes(rt, s.size());
    Value v = make(rt, VK::Str);
    auto *o = static_cast<VarObj *>(v.r.get());
    o->s = std::move(s);
    // The constructor accounted for the bare object only. The charge is renewed after the move,
    // when the capacity that the object now owns is known.
    o->recharge(sizeof(VarObj) + o->s.capacity());
    return v;
}

[[noreturn]] void mismatch() { raise(ErrorCode::TypeMismatch); }
// Carries the same error code as mismatch but a kind of its own, so using Null can be told from an
// ordinary failed conversion.
[[noreturn]] void nullUsed() { throw ScriptError{ErrorCode::TypeMismatch, {}, ExceptionKind::NullVariantError}; }

// A number read from a Variant: integral or real.
struct Num
{
    // Selects the valid field: d when true, i when false. Whole numbers stay in i because a double
    // cannot hold every integer beyond 2^53.
    bool real = false;
    int64_t i = 0;
    double d = 0;
    double asReal() const { return real ? d : double(i); }
};

Num numOf(const Value &v)
{
    Num n;
    switch (kindOf(v)) {
    case VK::Empty: return n;
    case VK::Null: nullUsed();
    case VK::Int: n.i = varOf(v)->i; return n;
    // True is stored as 1 but reads as -1, which has all bits set, so True and 6 gives 6 in the
    // bitwise branch of arith.
    case VK::Bool: n.i = varOf(v)->i ? -1 : 0; return n;
    case VK::Real: n.real = true; n.d = varOf(v)->d; return n;
    case VK::Str: {
        const std::string &s = varOf(v)->s;
        // Whole numbers are tried first, so long integer text does not lose digits by passing
        // through a double.
        if (parseInt64(s, n.i, false)) return n;
        char *end = nullptr;
        const char *b = s.c_str();
        while (*b == ' ') ++b;
        // Empty or blank text is a mismatch here, whereas Unassigned gives 0.
        if (!*b) mismatch();
        double d = std::strtod(b, &end);
        while (end && *end == ' ') ++end;
        // The whole text must be used up apart from trailing spaces: '1.5 ' passes, '1.5x' stops
        // at the x and fails. '1e999' overflows to infinity and fails too.
        if (!end || *end || !std::isfinite(d)) mismatch();
        n.real = true;
        n.d = d;
        return n;
    }
    }
    mismatch();
}

int64_t toInt(const Value &v)
{
    Num n = numOf(v);
    if (!n.real) return n.i;
    // Uses the current rounding mode, by default ties to even: 2.5 becomes 2 and 3.5 becomes 4.
    double r = std::nearbyint(n.d);
    // The upper bound is exclusive because 2^63 itself does not fit in int64_t. The negated form
    // also rejects NaN, for which both comparisons are false.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) mismatch();
    return int64_t(r);
}

std::string toStr(const Value &v)
{
    switch (kindOf(v)) {
    case VK::Empty: return {};
    case VK::Null: nullUsed();
    case VK::Int: return std::to_string(varOf(v)->i);
    case VK::Real: return formatFloat(varOf(v)->d);
    case VK::Bool: return varOf(v)->i ? "True" : "False";
    case VK::Str: return varOf(v)->s;
    }
    return {};
}

bool toBool(const Value &v)
{
    VK k = kindOf(v);
    if (k == VK::Bool) return varOf(v)->i != 0;
    // The words are accepted in any letter case; other text must be a number, so '0' is false, '2'
    // is true and 'yes' is a mismatch.
    if (k == VK::Str) {
        std::string u = upper(varOf(v)->s);
        if (u == "TRUE") return true;
        if (u == "FALSE") return false;
    }
    Num n = numOf(v);
    return n.real ? n.d != 0 : n.i != 0;
}

void fromInt(RunState &rt, Value *a, Value &r) { r = makeInt(rt, argInt(a, 0)); }
void fromReal(RunState &rt, Value *a, Value &r) { r = makeReal(rt, argReal(a, 0)); }
void fromStr(RunState &rt, Value *a, Value &r) { r = makeStrVar(rt, std::string(argStr(a, 0))); }
void fromBool(RunState &rt, Value *a, Value &r) { r = makeBool(rt, argInt(a, 0) != 0); }
void intOf(RunState &, Value *a, Value &r) { r.i = toInt(a[0]); }
void realOf(RunState &, Value *a, Value &r) { r.d = numOf(a[0]).asReal(); }
void strOfVar(RunState &rt, Value *a, Value &r) { r = rt.str(toStr(a[0])); }
void boolOf(RunState &, Value *a, Value &r) { r.i = toBool(a[0]); }

void arith(RunState &rt, Value *a, Value &r)
{
    const Value &x = a[0], &y = a[1];
    auto op = ArithOp(argInt(a, 2));
    VK kx = kindOf(x), ky = kindOf(y);
    // Must come before any conversion, since numOf and toStr raise on Null. Because of this order
    // even Null div 0 yields Null.
    if (kx == VK::Null || ky == VK::Null) { r = make(rt, VK::Null); return; }
    // Joins only when at least one side is text and the other is text or Unassigned: '1' + '2' is
    // '12', but '1' + 2 goes on to the numeric branch and gives 3.
    if (op == AAdd && (kx == VK::Str || ky == VK::Str) && (kx == VK::Str || kx == VK::Empty) &&
        (ky == VK::Str || ky == VK::Empty)) {
        r = makeStrVar(rt, toStr(x) + toStr(y));
        return;
    }
    if (op == AAnd || op == AOr || op == AXor) {
        // Two Booleans give a Boolean. Any other pair is converted to integers and combined bit by
        // bit.
        if (kx == VK::Bool && ky == VK::Bool) {
            bool p = varOf(x)->i, q = varOf(y)->i;
            r = makeBool(rt, op == AAnd ? p && q : op == AOr ? p || q : p != q);
            return;
        }
        int64_t p = toInt(x), q = toInt(y);
        r = makeInt(rt, op == AAnd ? p & q : op == AOr ? p | q : p ^ q);
        return;
    }
    Num p = numOf(x), q = numOf(y);
    if (op == ADiv || op == AMod || (op == ASlash && !p.real && !q.real)) {
        // Real operands are rounded before the division, not after: 7.5 div 2 becomes 8 div 2,
        // which is 4.
        int64_t m = toInt(x), n = toInt(y);
        if (n == 0) raise(ErrorCode::DivisionByZero);
        // This quotient does not fit in int64_t and the C++ division would be undefined, so the
        // wrapped quotient or the remainder 0 is given directly.
        if (m == INT64_MIN && n == -1) { r = makeInt(rt, op == AMod ? 0 : m); return; }
        r = makeInt(rt, op == AMod ? m % n : m / n);
        return;
    }
    if (p.real || q.real) {
        double m = p.asReal(), n = q.asReal();
        if (op == ASlash && n == 0) raise(ErrorCode::DivisionByZero);
        r = makeReal(rt, op == AAdd ? m + n : op == ASub ? m - n : op == AMul ? m * n : m / n);
        return;
    }
    // Unsigned arithmetic wraps, where signed overflow would be undefined: the largest Int64 plus
    // 1 becomes the smallest. Division has returned above, so the last choice is multiplication.
    uint64_t m = uint64_t(p.i), n = uint64_t(q.i);
    r = makeInt(rt, int64_t(op == AAdd ? m + n : op == ASub ? m - n : m * n));
}

// Compares as strings when both sides are text (or one is Unassigned), else as numbers. Null
// equals only Null and orders with nothing.
void compare(RunState &, Value *a, Value &r)
{
    const Value &x = a[0], &y = a[1];
    int k = int(argInt(a, 2)); // = <> < <= > >=
    VK kx = kindOf(x), ky = kindOf(y);
    int c;
    if (kx == VK::Null || ky == VK::Null) {
        bool same = kx == ky;
        // With two Nulls, =, <= and >= hold. With one Null, only <> does.
        r.i = k == 0 ? same : k == 1 ? !same : same && (k == 3 || k == 5);
        return;
    }
    // Text is ordered byte by byte, so '10' comes before '9', while '10' against the number 9 is
    // compared by value below.
    if ((kx == VK::Str || kx == VK::Empty) && (ky == VK::Str || ky == VK::Empty)) {
        std::string s = toStr(x), t = toStr(y);
        c = s < t ? -1 : s > t ? 1 : 0;
    } else {
        Num p = numOf(x), q = numOf(y);
        // One real side turns both into doubles; two whole numbers are compared as integers and
        // keep full precision.
        if (p.real || q.real) {
            double m = p.asReal(), n = q.asReal();
            c = m < n ? -1 : m > n ? 1 : 0;
        } else {
            c = p.i < q.i ? -1 : p.i > q.i ? 1 : 0;
        }
    }
    r.i = k == 0 ? c == 0 : k == 1 ? c != 0 : k == 2 ? c < 0 : k == 3 ? c <= 0 : k == 4 ? c > 0 : c >= 0;
}

void nullV(RunState &rt, Value *, Value &r) { r = make(rt, VK::Null); }
void unassignedV(RunState &, Value *, Value &r) { r.r.reset(); }
void isNull(RunState &, Value *a, Value &r) { r.i = kindOf(a[0]) == VK::Null; }
void isEmpty(RunState &, Value *a, Value &r) { r.i = kindOf(a[0]) == VK::Empty; }
// Null leaves r untouched here, where strOfVar would raise through toStr.
void varToStr(RunState &rt, Value *a, Value &r) { if (kindOf(a[0]) != VK::Null) r = rt.str(toStr(a[0])); }

void varType(RunState &, Value *a, Value &r)
{
    switch (kindOf(a[0])) {
    case VK::Empty: r.i = 0; break;
    case VK::Null: r.i = 1; break;
    // The code depends on the value, not on how it was made: 5 reports 3, while 3000000000 is
    // beyond 32 bits and reports 20.
    case VK::Int: r.i = varOf(a[0])->i >= INT32_MIN && varOf(a[0])->i <= INT32_MAX ? 3 : 20; break;
    case VK::Real: r.i = 5; break;
    case VK::Bool: r.i = 11; break;
    case VK::Str: r.i = 0x100; break;
    }
}

} // namespace

void registerVariants(LibraryBuilder &b)
{
    b.hidden("VarFromInt", "function VarFromInt(I: Int64): Variant", fromInt);
    b.hidden("VarFromReal", "function VarFromReal(D: Double): Variant", fromReal);
    b.hidden("VarFromStr", "function VarFromStr(S: String): Variant", fromStr);
    b.hidden("VarFromBool", "function VarFromBool(B: Boolean): Variant", fromBool);
    b.hidden("VarAsInt", "function VarAsInt(V: Variant): Int64", intOf);
    b.hidden("VarAsReal", "function VarAsReal(V: Variant): Double", realOf);
    b.hidden("VarAsStr", "function VarAsStr(V: Variant): String", strOfVar);
    b.hidden("VarAsBool", "function VarAsBool(V: Variant): Boolean", boolOf);
    b.hidden("VarArith", "function VarArith(A, B: Variant; Op: Integer): Variant", arith);
    b.hidden("VarCompare", "function VarCompare(A, B: Variant; Op: Integer): Boolean", compare);
    b.add("function Null: Variant", nullV);
    b.add("function Unassigned: Variant", unassignedV);
    b.add("function VarIsNull(V: Variant): Boolean", isNull);
    b.add("function VarIsEmpty(V: Variant): Boolean", isEmpty);
    b.add("function VarToStr(V: Variant): String", varToStr);
    b.add("function VarType(V: Variant): Word", varType);
    // The constants get the same Word type that VarType returns.
    const Type *w = &basicTypes().tWord;
    const std::pair<const char *, int64_t> codes[] = {
        {"varEmpty", 0}, {"varNull", 1}, {"varSmallInt", 2}, {"varInteger", 3}, {"varSingle", 4},
        {"varDouble", 5}, {"varCurrency", 6}, {"varDate", 7}, {"varOleStr", 8}, {"varDispatch", 9},
        {"varError", 10}, {"varBoolean", 11}, {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17}, {"varWord", 18}, {"varLongWord", 19}, {"varInt64", 20}, {"varString", 0x100},
        {"varAny", 0x101}, {"varTypeMask", 0xFFF}, {"varArray", 0x2000}, {"varByRef", 0x4000},
    };
    for (auto &[name, v] : codes) b.constant(name, w, v);
}

} // namespace qo::script
