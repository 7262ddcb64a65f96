// SPDX-License-Identifier: GPL-3.0-or-later
// Instruction set of the stack VM.
//
// One instruction is a 32-bit word:
//
//   31                     8 7       0
//  +------------------------+---------+
//  |           A            |   op    |    A: 24-bit operand (slot, index, jump target)
//  +--------------+---------+---------+
//  |      C       |    B    |   op    |    B: 8 bits (depth), C: 16 bits (slot)
//  +--------------+---------+---------+
//
// Ops marked "+1 word" are followed by one data word (a jump target or a second index).
// Integer arithmetic works on 64-bit payloads; the I forms wrap to 32 bits as Integer does, the L
// forms wrap at 64 bits, WRAP* narrow to a smaller type. Jump targets are absolute code offsets.
//
// The register forms (names ending in R) take their operands where they lie instead of on the
// operand stack. A register operand is 16 bits: the top two name the frame (0), the globals (1) or
// the constants (2), the low 14 the slot. They touch only the payload of scalar slots (ordinals,
// Double), never a reference count. Their operand word holds X in bits 0-15 and Y in bits 16-31;
// the destination, a source or a jump target is A of the first word.
#pragma once

#include <array>
#include <cstdint>

namespace qo::script {

enum class Op : uint8_t {
    // ORDER OP: keep kOpInfo below in the same order
    Nop,
    PushI,     // push A as a signed 24-bit integer
    PushK,     // push constant A
    PushNil,   // push 0 / nil / empty
    Pop,       // drop top
    Dup,       // duplicate top
    LdL, StL,  // local slot A
    LdG, StG,  // global slot A
    LdLN, StLN, LdGN, StGN, // the same for a scalar (ordinal, Double): the reference is never touched
    LdV, StV,  // through the address in local slot A (var parameter)
    LdU, StU,  // slot C of the frame B static links out
    LdUV, StUV,// through the address in slot C of the frame B links out
    AdrL, AdrG, AdrV, AdrU, AdrUV, // push an address
    LdI,       // pop address, push the value there
    StI,       // pop value, pop address, store
    Idx,       // pop index, pop array: push element; A = array info (static, bounds checked)
    IdxA,      // pop index, pop address: push address of element, copying the array if shared
    DIdx,      // dynamic/open array, 0-based
    DIdxA,
    SIdx,      // pop index, pop string: push char (1-based)
    SSet,      // pop char, pop index, pop address of string: set char (copy if shared)
    Fld,       // pop record: push field A
    FldA,      // pop address of record: push address of field A (copy if shared)
    AddI, SubI, MulI,           // Integer, wrapped to 32 bits
    AddL, SubL, MulL, DivL, ModL, NegL, // 64-bit; DivL/ModL check zero and truncate toward zero
    AddR, SubR, MulR, DivR, NegR,
    WrapI, WrapU, WrapB, WrapW, WrapSI, WrapSmI, // narrow top to Integer, Cardinal, Byte, Word, ShortInt, SmallInt
    BAnd, BOr, BXor, BNot, Shl, Shr, LNot, // bitwise on ordinals; LNot: Boolean not
    EqI, NeI, LtI, LeI, GtI, GeI,
    EqR, NeR, LtR, LeR, GtR, GeR,
    EqS, NeS, LtS, LeS, GtS, GeS,
    EqP, NeP,  // identity of references (objects, nil)
    I2R,       // integer to Double
    C2S,       // Char to String
    Concat,    // pop b, pop a: push a + b (strings)
    AppendL,   // pop string, append to local string slot A in place when not shared
    AppendG,   // the same for global slot A
    SetNew,    // push an empty set
    SetAdd,    // pop element, top set gets it (top is fresh)
    SetRange,  // pop hi, pop lo, add range to top set
    In,        // pop set, pop element: push Boolean
    SetUnion, SetDiff, SetInter, SetEq, SetNe, SetLe, SetGe,
    Jmp,       // to A
    JF, JT,    // pop Boolean, jump to A when false / true
    ForUp,     // +1 word target: ++slot A; jump back while slot A <= slot A+1
    ForDown,   // +1 word target: --slot A; jump back while slot A >= slot A+1
    Call,      // script routine A
    CallB,     // built-in A
    CallH,     // host import A
    CallP,     // pop a procedural value, call the script routine it holds (nil raises)
    Ret,
    Init,      // slot A := default of type init B (+1 word: B) for locals/globals: see InitG
    InitG,
    Try,       // push an except handler at A
    TryF,      // push a finally handler at A
    PopH,      // pop the innermost handler
    EndFin,    // end of a finally block: re-raise the pending error, if any
    EndExc,    // end of an except block: the handled error is no longer current
    Raise,     // pop an exception object (nil re-raises), raise it
    ReRaise,   // raise the error being handled
    ArrConst,  // pop A (tag, value) pairs: push an array of const
    Halt,      // end of the main block
    // register forms, each +1 operand word (X, Y)
    MovR,      // A := X
    AddIR, SubIR, MulIR, DivIR,        // A := X op Y, wrapped to 32 bits; Div checks zero
    AddLR, SubLR, MulLR, DivLR, ModLR, // the same at 64 bits (Integer mod Integer needs no wrap)
    PAddIR, PSubIR, PMulIR, PDivIR, // push X op Y
    PAddLR, PSubLR, PMulLR, PDivLR, PModLR,
    JEqR, JNeR, JLtR, JLeR, JGtR, JGeR, // jump to A when X rel Y (integers)
    IdxDR,     // A := X[Y], X a dynamic or open array of scalars (0-based, bounds checked)
    IdxSR,     // +1 word array info: A := X[Y], X a static array of scalars
    StIdxDR,   // X[Y] := A
    StIdxSR,   // +1 word array info: X[Y] := A, copying X first if shared
    ForUpR,    // +2 words target, variable: as ForUp, and the variable gets the new counter
    ForDownR,
    DivIKR, DivLKR, ModLKR, // A := X op divisor Y of the program's table (a positive constant)
    AddToIR, SubFromIR, AddToLR, SubFromLR, // A := A op X, the destination also the left operand
    Count_
};

struct OpInfo
{
    const char *name;
    uint8_t extraWords; // data words that follow
    bool twoOperands; // uses B and C
};

inline constexpr std::array<OpInfo, size_t(Op::Count_)> kOpInfo = {{
    {"Nop", false, false}, {"PushI", false, false}, {"PushK", false, false},
    {"PushNil", false, false}, {"Pop", false, false}, {"Dup", false, false},
    {"LdL", false, false}, {"StL", false, false}, {"LdG", false, false}, {"StG", false, false},
    {"LdLN", false, false}, {"StLN", false, false}, {"LdGN", false, false}, {"StGN", false, false},
    {"LdV", false, false}, {"StV", false, false}, {"LdU", false, true}, {"StU", false, true},
    {"LdUV", false, true}, {"StUV", false, true},
    {"AdrL", false, false}, {"AdrG", false, false}, {"AdrV", false, false},
    {"AdrU", false, true}, {"AdrUV", false, true},
    {"LdI", false, false}, {"StI", false, false},
    {"Idx", false, false}, {"IdxA", false, false}, {"DIdx", false, false}, {"DIdxA", false, false},
    {"SIdx", false, false}, {"SSet", false, false}, {"Fld", false, false}, {"FldA", false, false},
    {"AddI", false, false}, {"SubI", false, false}, {"MulI", false, false},
    {"AddL", false, false}, {"SubL", false, false}, {"MulL", false, false}, {"DivL", false, false},
    {"ModL", false, false}, {"NegL", false, false},
    {"AddR", false, false}, {"SubR", false, false}, {"MulR", false, false}, {"DivR", false, false},
    {"NegR", false, false},
    {"WrapI", false, false}, {"WrapU", false, false}, {"WrapB", false, false}, {"WrapW", false, false},
    {"WrapSI", false, false}, {"WrapSmI", false, false},
    {"BAnd", false, false}, {"BOr", false, false}, {"BXor", false, false}, {"BNot", false, false},
    {"Shl", false, false}, {"Shr", false, false}, {"LNot", false, false},
    {"EqI", false, false}, {"NeI", false, false}, {"LtI", false, false}, {"LeI", false, false},
    {"GtI", false, false}, {"GeI", false, false},
    {"EqR", false, false}, {"NeR", false, false}, {"LtR", false, false}, {"LeR", false, false},
    {"GtR", false, false}, {"GeR", false, false},
    {"EqS", false, false}, {"NeS", false, false}, {"LtS", false, false}, {"LeS", false, false},
    {"GtS", false, false}, {"GeS", false, false},
    {"EqP", false, false}, {"NeP", false, false},
    {"I2R", false, false}, {"C2S", false, false}, {"Concat", false, false},
    {"AppendL", false, false}, {"AppendG", false, false},
    {"SetNew", false, false}, {"SetAdd", false, false}, {"SetRange", false, false},
    {"In", false, false}, {"SetUnion", false, false}, {"SetDiff", false, false},
    {"SetInter", false, false}, {"SetEq", false, false}, {"SetNe", false, false},
    {"SetLe", false, false}, {"SetGe", false, false},
    {"Jmp", false, false}, {"JF", false, false}, {"JT", false, false},
    {"ForUp", true, false}, {"ForDown", true, false},
    {"Call", false, false}, {"CallB", false, false}, {"CallH", false, false}, {"CallP", false, false}, {"Ret", false, false},
    {"Init", true, false}, {"InitG", true, false},
    {"Try", false, false}, {"TryF", false, false}, {"PopH", false, false},
    {"EndFin", false, false}, {"EndExc", false, false}, {"Raise", false, false},
    {"ReRaise", false, false}, {"ArrConst", false, false}, {"Halt", false, false},
    {"MovR", 1, false},
    {"AddIR", 1, false}, {"SubIR", 1, false}, {"MulIR", 1, false}, {"DivIR", 1, false},
    {"AddLR", 1, false}, {"SubLR", 1, false}, {"MulLR", 1, false}, {"DivLR", 1, false}, {"ModLR", 1, false},
    {"PAddIR", 1, false}, {"PSubIR", 1, false}, {"PMulIR", 1, false}, {"PDivIR", 1, false},
    {"PAddLR", 1, false}, {"PSubLR", 1, false}, {"PMulLR", 1, false}, {"PDivLR", 1, false}, {"PModLR", 1, false},
    {"JEqR", 1, false}, {"JNeR", 1, false}, {"JLtR", 1, false}, {"JLeR", 1, false}, {"JGtR", 1, false},
    {"JGeR", 1, false},
    {"IdxDR", 1, false}, {"IdxSR", 2, false}, {"StIdxDR", 1, false}, {"StIdxSR", 2, false},
    {"ForUpR", 2, false}, {"ForDownR", 2, false},
    {"DivIKR", 1, false}, {"DivLKR", 1, false}, {"ModLKR", 1, false},
    {"AddToIR", 1, false}, {"SubFromIR", 1, false}, {"AddToLR", 1, false}, {"SubFromLR", 1, false},
}};
static_assert(kOpInfo[size_t(Op::Halt)].name[0] == 'H', "ORDER OP");
static_assert(kOpInfo[size_t(Op::StGN)].name[3] == 'N', "ORDER OP");
static_assert(kOpInfo[size_t(Op::Ret)].name[0] == 'R', "ORDER OP");
static_assert(kOpInfo[size_t(Op::ForUp)].extraWords == 1, "ORDER OP");
static_assert(kOpInfo[size_t(Op::PAddLR)].name[1] == 'A' && kOpInfo[size_t(Op::JGeR)].name[1] == 'G', "ORDER OP");
static_assert(kOpInfo[size_t(Op::ForDownR)].extraWords == 2, "ORDER OP");
static_assert(kOpInfo[size_t(Op::ModLKR)].name[3] == 'L', "ORDER OP");
static_assert(kOpInfo[size_t(Op::SubFromLR)].name[7] == 'L', "ORDER OP");
static_assert(size_t(Op::Count_) <= 256, "an op is 8 bits");

constexpr uint32_t kMaxA = (1u << 24) - 1;

// Register operands: frame, globals or constants in the top two of 16 bits, the slot below.
enum class RegSpace : uint32_t { Frame = 0, Global = 1, Const = 2 };
constexpr uint32_t kRegSlotBits = 14;
constexpr uint32_t kRegMaxSlot = (1u << kRegSlotBits) - 1;
constexpr uint32_t regOperand(RegSpace space, uint32_t slot) { return uint32_t(space) << kRegSlotBits | slot; }
constexpr uint32_t regPair(uint32_t x, uint32_t y) { return x | y << 16; }

constexpr uint32_t encode(Op op, uint32_t a = 0) { return uint32_t(op) | (a << 8); }
constexpr uint32_t encode2(Op op, uint32_t b, uint32_t c) { return uint32_t(op) | (b << 8) | (c << 16); }
constexpr Op opOf(uint32_t w) { return Op(w & 0xFF); }
constexpr uint32_t argA(uint32_t w) { return w >> 8; }
constexpr int32_t argSA(uint32_t w) { return int32_t(w) >> 8; }
constexpr uint32_t argB(uint32_t w) { return (w >> 8) & 0xFF; }
constexpr uint32_t argC(uint32_t w) { return w >> 16; }

} // namespace qo::script
