// SPDX-License-Identifier: GPL-3.0-or-later
// Built-in types and type helpers.
#include "scripting/engine/types.h"

namespace qo::script {

// Fills in the built-in types and answers the compiler's questions about types: their limits,
// whether two are the same, and how to print them. basicTypes() hands out one shared set, so two
// uses of a built-in type meet as equal pointers. sameType and sameSignature call each other,
// since a procedural type is compared by its signature and a signature by its types.
BasicTypes::BasicTypes()
{
    auto set = [](Type &t, TK k, const char *name, int64_t lo, int64_t hi) {
        // Types without limits pass 0 and -1, which makes count() 0.
        t.kind = k; t.name = name; t.low = lo; t.high = hi;
    };
    set(tVoid, TK::Void, "Void", 0, -1);
    set(tInteger, TK::Integer, "Integer", INT32_MIN, INT32_MAX);
    set(tCardinal, TK::Cardinal, "Cardinal", 0, UINT32_MAX);
    set(tInt64, TK::Int64, "Int64", INT64_MIN, INT64_MAX);
    set(tByte, TK::Byte, "Byte", 0, 255);
    set(tWord, TK::Word, "Word", 0, 65535);
    set(tShortInt, TK::ShortInt, "ShortInt", -128, 127);
    set(tSmallInt, TK::SmallInt, "SmallInt", -32768, 32767);
    set(tBoolean, TK::Boolean, "Boolean", 0, 1);
    set(tChar, TK::Char, "Char", 0, 255);
    set(tDouble, TK::Double, "Double", 0, -1);
    set(tString, TK::String, "String", 0, -1);
    set(tNil, TK::Nil, "nil", 0, -1);
    set(tVariant, TK::Variant, "Variant", 0, -1);
    set(tArrayOfConst, TK::ArrayOfConst, "array of const", 0, -1);
    set(tCharSet, TK::Set, "set of Char", 0, 255);
    tCharSet.elem = &tChar;
    set(tByteSet, TK::Set, "set of Byte", 0, 255);
    tByteSet.elem = &tByte;
}

const BasicTypes &basicTypes()
{
    // C++ runs this initialiser once, even when threads race to the first call.
    static const BasicTypes types;
    return types;
}

int64_t ordLow(const Type *t) { return t->low; }
int64_t ordHigh(const Type *t) { return t->high; }

bool sameSignature(const Signature &a, const Signature &b)
{
    // The negations turn the result pointers into flags, so a procedure never matches a function.
    if (a.params.size() != b.params.size() || !a.result != !b.result) return false;
    if (a.result && !sameType(a.result, b.result)) return false;
    for (size_t k = 0; k < a.params.size(); ++k)
        if (a.params[k].mode != b.params[k].mode || !sameType(a.params[k].type, b.params[k].type)) return false;
    return true;
}

bool sameType(const Type *a, const Type *b)
{
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
    case TK::StaticArray:
        // Bounds count too: array[0..2] and array[1..3] both hold three elements but differ.
        return a->low == b->low && a->high == b->high && sameType(a->elem, b->elem);
    case TK::DynArray: case TK::OpenArray:
        return sameType(a->elem, b->elem);
    case TK::Record: case TK::Enum: case TK::Class:
        return false; // distinct declarations are distinct types
    case TK::Routine:
        return sameSignature(*a->sig, *b->sig);
    case TK::Set:
        // A set without a base type matches only itself, through the pointer test above.
        return a->elem && b->elem && (a->elem == b->elem || (a->elem->isOrdinal() && b->elem->isOrdinal() && a->elem->kind == b->elem->kind));
    default:
        // Limits are not compared here, so two Integer types with different ranges are the same
        // type.
        return true;
    }
}

std::string typeName(const Type *t)
{
    // Also serves the recursive calls, where an element type may be null.
    if (!t) return "untyped";
    if (!t->name.empty()) return t->name;
    switch (t->kind) {
    case TK::StaticArray: return "array[" + std::to_string(t->low) + ".." + std::to_string(t->high) + "] of " + typeName(t->elem);
    case TK::DynArray: return "array of " + typeName(t->elem);
    case TK::OpenArray: return "array of " + typeName(t->elem);
    case TK::Set: return "set of " + typeName(t->elem);
    case TK::Record: return "record";
    default: return "type";
    }
}

} // namespace qo::script
