// SPDX-License-Identifier: GPL-3.0-or-later
// Rules the checker applies to ordinal and real types: the type of integer arithmetic, the wrap op
// that narrows to a type, and sizes for SizeOf.
#pragma once

#include "scripting/engine/opcodes.h"
#include "scripting/engine/types.h"

namespace qo::script {

inline bool unsignedSmall(TK k) { return k == TK::Byte || k == TK::Word; }

// The type of integer arithmetic on a and b: Integer wraps at 32 bits, Cardinal with a signed
// operand widens to Int64 so that neither operand's range is lost.
inline const Type *intResult(const Type *a, const Type *b)
{
    const BasicTypes &bt = basicTypes();
    if (a->kind == TK::Int64 || b->kind == TK::Int64) return &bt.tInt64;
    bool ca = a->kind == TK::Cardinal, cb = b->kind == TK::Cardinal;
    if (ca || cb) {
        TK other = ca ? b->kind : a->kind;
        if (other == TK::Cardinal || unsignedSmall(other)) return &bt.tCardinal;
        return &bt.tInt64;
    }
    return &bt.tInteger;
}

inline Op wrapFor(const Type *t)
{
    switch (t->kind) {
    case TK::Integer: return Op::WrapI;
    case TK::Cardinal: return Op::WrapU;
    case TK::Byte: case TK::Char: case TK::Boolean: return Op::WrapB;
    case TK::Word: return Op::WrapW;
    case TK::ShortInt: return Op::WrapSI;
    case TK::SmallInt: return Op::WrapSmI;
    case TK::Enum: return t->high < 256 ? Op::WrapB : Op::WrapI;
    default: return Op::Nop;
    }
}

inline int64_t applyWrap(Op w, int64_t v)
{
    switch (w) {
    case Op::WrapI: return int32_t(uint32_t(v));
    case Op::WrapU: return int64_t(uint32_t(v));
    case Op::WrapB: return int64_t(uint8_t(v));
    case Op::WrapW: return int64_t(uint16_t(v));
    case Op::WrapSI: return int8_t(uint8_t(v));
    case Op::WrapSmI: return int16_t(uint16_t(v));
    default: return v;
    }
}

inline bool fitsIn(const Type *from, const Type *to)
{
    return from->low >= to->low && from->high <= to->high;
}

inline int64_t sizeOfType(const Type *t)
{
    switch (t->kind) {
    case TK::Byte: case TK::ShortInt: case TK::Boolean: case TK::Char: return 1;
    case TK::Word: case TK::SmallInt: return 2;
    case TK::Int64: case TK::Double: return 8;
    case TK::Enum: return t->high < 256 ? 1 : 4;
    case TK::Set: return 32;
    case TK::StaticArray: return t->count() * sizeOfType(t->elem);
    case TK::Record: {
        int64_t n = 0;
        for (auto &f : t->fields) n += sizeOfType(f.type);
        return n;
    }
    default: return 4;
    }
}


} // namespace qo::script
