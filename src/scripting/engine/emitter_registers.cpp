// SPDX-License-Identifier: GPL-3.0-or-later
// Register forms: scalar expressions that call nothing are computed from the slots where their
// operands lie (frame, globals, constants) into a slot, pushed, or compared and jumped on, one
// instruction per operation. Intermediate results take frame slots reused in stack order, so a
// statement needs as many as its deepest operand nesting.
//
// Operands are read when the operation runs, not when the stack form would have pushed them; that
// is the same value only because nothing in a register tree calls a routine (which could change a
// variable read earlier) and a register tree raises only where the stack form would.
#include "scripting/engine/emitter.h"

namespace qo::script {
namespace {

// Deeper trees fall back to the stack form; this keeps the temporaries of a statement few.
constexpr int kMaxRegDepth = 6;
// Room kept below the operand field's limit for a statement's temporaries and constants.
constexpr int kRegHeadroom = 128;

bool scalar(const Type *t) { return t && (t->isOrdinal() || t->kind == TK::Double); }

// A retyping between ordinals changes nothing in the payload.
const Node &stripRetype(const Node &n)
{
    const Node *m = &n;
    while (m->k == NK::Convert && Op(m->op) == Op::Nop && m->type && m->type->isOrdinal() && m->kids[0]->type &&
           m->kids[0]->type->isOrdinal())
        m = m->kids[0].get();
    return *m;
}

// The register op computing a Binary node, or Nop.
Op arithOp(const Node &n)
{
    const Op wrap = Op(n.c);
    switch (Op(n.op)) {
    case Op::AddI: return wrap == Op::Nop || wrap == Op::WrapI ? Op::AddIR : Op::Nop;
    case Op::SubI: return wrap == Op::Nop || wrap == Op::WrapI ? Op::SubIR : Op::Nop;
    case Op::MulI: return wrap == Op::Nop || wrap == Op::WrapI ? Op::MulIR : Op::Nop;
    case Op::AddL: return wrap == Op::Nop ? Op::AddLR : Op::Nop;
    case Op::SubL: return wrap == Op::Nop ? Op::SubLR : Op::Nop;
    case Op::MulL: return wrap == Op::Nop ? Op::MulLR : Op::Nop;
    case Op::DivL: return wrap == Op::Nop ? Op::DivLR : wrap == Op::WrapI ? Op::DivIR : Op::Nop;
    case Op::ModL: return wrap == Op::Nop ? Op::ModLR : Op::Nop;
    default: return Op::Nop;
    }
}

// The form dividing by a positive constant, or Nop.
Op divisorForm(const Node &n)
{
    const Node &d = stripRetype(*n.kids[1]);
    if (d.k != NK::Const || !ConstDivisor::fits(d.i)) return Op::Nop;
    switch (arithOp(n)) {
    case Op::DivIR: return Op::DivIKR;
    case Op::DivLR: return Op::DivLKR;
    case Op::ModLR: return Op::ModLKR;
    default: return Op::Nop;
    }
}

Op pushing(Op rop) { return Op(int(rop) - int(Op::AddIR) + int(Op::PAddIR)); }
static_assert(int(Op::ModLR) - int(Op::AddIR) == int(Op::PModLR) - int(Op::PAddIR), "ORDER OP");

bool isCompare(Op op) { return op >= Op::EqI && op <= Op::GeI; }

} // namespace

void Emitter::regWords(Op op, uint32_t a, uint32_t operands)
{
    emit(op, a);
    word(operands);
}

// A scalar variable of this routine's frame or the globals, held by value.
bool Emitter::regVar(const Node &n, uint32_t &out) const
{
    if (n.k != NK::Var || n.c != 0 || !scalar(n.type) || n.a < 0 || uint32_t(n.a) > kRegMaxSlot) return false;
    if (n.b < 0) { out = qo::script::regOperand(RegSpace::Global, uint32_t(n.a)); return true; }
    if (n.b != m_level) return false;
    out = qo::script::regOperand(RegSpace::Frame, uint32_t(n.a));
    return true;
}

// An array variable of this routine's frame or the globals, held by value.
bool Emitter::regArray(const Node &n, uint32_t &out) const
{
    if (n.k != NK::Var || n.c != 0 || !n.type || n.a < 0 || uint32_t(n.a) > kRegMaxSlot) return false;
    TK k = n.type->kind;
    if (k != TK::DynArray && k != TK::OpenArray && k != TK::StaticArray) return false;
    if (n.b < 0) { out = qo::script::regOperand(RegSpace::Global, uint32_t(n.a)); return true; }
    if (n.b != m_level) return false;
    out = qo::script::regOperand(RegSpace::Frame, uint32_t(n.a));
    return true;
}

bool Emitter::regLeaf(const Node &n, uint32_t &out)
{
    if (regVar(n, out)) return true;
    if (n.k != NK::Const || !n.type || !n.type->isOrdinal()) return false;
    auto it = m_intConsts.find(n.i);
    int idx;
    if (it != m_intConsts.end()) {
        idx = it->second;
    } else {
        if (m_prog.constants.size() > kRegMaxSlot) return false;
        Constant c;
        c.i = n.i;
        idx = int(m_prog.constants.size());
        m_prog.constants.push_back(c);
        m_intConsts[n.i] = idx;
    }
    out = qo::script::regOperand(RegSpace::Const, uint32_t(idx));
    return true;
}

bool Emitter::registerable(const Node &node, int depth) const
{
    const Node &n = stripRetype(node);
    if (depth > kMaxRegDepth || m_nslots + kRegHeadroom > int(kRegMaxSlot)) return false;
    uint32_t o;
    if (regVar(n, o)) return true;
    switch (n.k) {
    case NK::Const: return n.type && n.type->isOrdinal() && m_prog.constants.size() + kRegHeadroom < kRegMaxSlot;
    case NK::Binary:
        return arithOp(n) != Op::Nop && registerable(*n.kids[0], depth + 1) && registerable(*n.kids[1], depth + 1);
    case NK::Index:
        return scalar(n.type) && regArray(*n.kids[0], o) && registerable(*n.kids[1], depth + 1);
    default: return false;
    }
}

uint32_t Emitter::regTemp()
{
    if (m_regTempsUsed == m_regTemps.size()) m_regTemps.push_back(temp());
    return qo::script::regOperand(RegSpace::Frame, uint32_t(m_regTemps[m_regTempsUsed++]));
}

uint32_t Emitter::regSource(const Node &node)
{
    const Node &n = stripRetype(node);
    uint32_t o;
    if (regLeaf(n, o)) return o;
    o = regTemp();
    regInto(n, o);
    return o;
}

// Computes a registerable tree into dst. Temporaries taken for its operands are free again after.
void Emitter::regInto(const Node &node, uint32_t dst)
{
    const Node &n = stripRetype(node);
    const int saved = m_line;
    if (n.line) m_line = n.line;
    const size_t temps = m_regTempsUsed;
    uint32_t o;
    if (regLeaf(n, o)) {
        regWords(Op::MovR, dst, o);
    } else if (n.k == NK::Binary && divisorForm(n) != Op::Nop && m_prog.divisors.size() < 0xFFFF) {
        // a positive constant divisor: a multiply and a shift instead of a divide
        const Op op = divisorForm(n);
        const int64_t c = stripRetype(*n.kids[1]).i;
        auto it = m_divisors.find(c);
        if (it == m_divisors.end()) {
            it = m_divisors.emplace(c, int(m_prog.divisors.size())).first;
            m_prog.divisors.push_back(ConstDivisor::of(c));
        }
        uint32_t x = regSource(*n.kids[0]);
        if (n.line) m_line = n.line;
        regWords(op, dst, regPair(x, uint32_t(it->second)));
    } else if (n.k == NK::Binary) {
        uint32_t x = regSource(*n.kids[0]);
        uint32_t y = regSource(*n.kids[1]);
        if (n.line) m_line = n.line;
        const Op op = arithOp(n);
        const Op acc = op == Op::AddIR ? Op::AddToIR : op == Op::SubIR ? Op::SubFromIR : op == Op::AddLR ? Op::AddToLR
                     : op == Op::SubLR ? Op::SubFromLR : Op::Nop;
        if (x == dst && acc != Op::Nop) regWords(acc, dst, y); // X := X + Y
        else regWords(op, dst, regPair(x, y));
    } else {
        uint32_t arr = 0;
        regArray(*n.kids[0], arr);
        uint32_t i = regSource(*n.kids[1]);
        if (n.line) m_line = n.line;
        bool isStatic = n.kids[0]->type->kind == TK::StaticArray;
        regWords(isStatic ? Op::IdxSR : Op::IdxDR, dst, regPair(arr, i));
        if (isStatic) word(uint32_t(n.a));
    }
    m_regTempsUsed = temps;
    m_line = saved;
}

bool Emitter::regAssign(const Node &lhs, const Node &rhs)
{
    uint32_t dst, arr;
    if (lhs.k == NK::Var) {
        if (!regVar(lhs, dst) || !registerable(rhs, 0)) return false;
        regInto(rhs, dst);
        return true;
    }
    if (lhs.k != NK::Index || !scalar(lhs.type) || !regArray(*lhs.kids[0], arr) || !registerable(*lhs.kids[1], 0) ||
        !registerable(rhs, 0))
        return false;
    const size_t temps = m_regTempsUsed;
    uint32_t i = regSource(*lhs.kids[1]);
    uint32_t v = regSource(rhs);
    if (lhs.line) m_line = lhs.line;
    bool isStatic = lhs.kids[0]->type->kind == TK::StaticArray;
    regWords(isStatic ? Op::StIdxSR : Op::StIdxDR, v, regPair(arr, i));
    if (isStatic) word(uint32_t(lhs.a));
    m_regTempsUsed = temps;
    return true;
}

// Pushes a registerable arithmetic result or array element.
bool Emitter::regPush(const Node &n)
{
    if (!registerable(n, 0)) return false;
    const size_t temps = m_regTempsUsed;
    if (n.k == NK::Binary) {
        uint32_t x = regSource(*n.kids[0]);
        uint32_t y = regSource(*n.kids[1]);
        if (n.line) m_line = n.line;
        regWords(pushing(arithOp(n)), 0, regPair(x, y));
    } else if (n.k == NK::Index) {
        uint32_t t = regTemp();
        regInto(n, t);
        emit(Op::LdLN, t & kRegMaxSlot);
    } else {
        return false;
    }
    m_regTempsUsed = temps;
    return true;
}

// A jump taken when the integer comparison n is `when`.
bool Emitter::regJump(const Node &n, bool when, JumpList &out)
{
    if (n.k != NK::Binary || !isCompare(Op(n.op)) || !registerable(*n.kids[0], 0) || !registerable(*n.kids[1], 0))
        return false;
    static constexpr int kNegated[6] = {1, 0, 5, 4, 3, 2}; // = <> < <= > >=
    int rel = int(n.op) - int(Op::EqI);
    if (!when) rel = kNegated[rel];
    const size_t temps = m_regTempsUsed;
    uint32_t x = regSource(*n.kids[0]);
    uint32_t y = regSource(*n.kids[1]);
    if (n.line) m_line = n.line;
    out.push_back(here());
    regWords(Op(int(Op::JEqR) + rel), 0, regPair(x, y));
    m_regTempsUsed = temps;
    return true;
}

// A for loop over a scalar variable: the bounds go to the counter and limit slots, the counter
// is compared, stepped and copied to the variable by one instruction per round.
bool Emitter::regFor(const Node &n)
{
    const Node &v = *n.kids[0];
    uint32_t var;
    const int ctr = n.b;
    if (!regVar(v, var) || ctr < 0 || uint32_t(ctr) + 1 > kRegMaxSlot) return false;
    const uint32_t c = qo::script::regOperand(RegSpace::Frame, uint32_t(ctr));
    const uint32_t lim = qo::script::regOperand(RegSpace::Frame, uint32_t(ctr + 1));
    const Node *bounds[2] = {n.kids[1].get(), n.kids[2].get()};
    for (int k = 0; k < 2; ++k) {
        if (registerable(*bounds[k], 0)) {
            regInto(*bounds[k], k ? lim : c);
        } else {
            expr(*bounds[k]);
            emit(Op::StLN, uint32_t(ctr + k));
        }
    }
    if (n.line) m_line = n.line;
    size_t out = here();
    regWords(n.a ? Op::JGtR : Op::JLtR, 0, regPair(c, lim));
    regWords(Op::MovR, var, c);
    size_t top = here();
    m_loops.push_back(Loop{{}, {}, m_regions.size()});
    stmt(*n.kids[3]);
    Loop l = std::move(m_loops.back());
    m_loops.pop_back();
    patchHere(l.continues);
    emit(n.a ? Op::ForUpR : Op::ForDownR, uint32_t(ctr));
    word(uint32_t(top));
    word(var);
    patchHere({out});
    patchHere(l.breaks);
    return true;
}

} // namespace qo::script
