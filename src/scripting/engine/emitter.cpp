// SPDX-License-Identifier: GPL-3.0-or-later
// Emitter: typed tree to bytecode, with constant folding and patched jump lists.
#include "scripting/engine/emitter.h"

#include "scripting/engine/library.h"
#include "scripting/engine/parser.h"
#include "scripting/engine/type_rules.h"

#include <cmath>

namespace qo::script {
namespace {

// Folds constant nodes and turns the typed tree of one routine into bytecode, with a source line
// stored beside each word. body drives stmt, which uses expr for values on the stack, addr for
// addresses, and condFalse or condTrue for tests; where a register form is tried and declines, the
// stack form follows. Jumps to a target not yet known are collected in lists and patched once it
// is reached. The stacks of loops and protected regions tell a jump what to close on its way out.
// initLocal comes before body, and slotCount is final only after it.
int64_t wrapAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t wrapMul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

} // namespace

// Looks only at the direct operands, so a constant subtree collapses fully only when its nodes are
// folded from the leaves up.
NodeP foldConstants(NodeP n)
{
    if (n->k == NK::Convert && n->kids[0]->isConst()) {
        // The constant child itself becomes the result and keeps its own line and column; for Nop
        // only the type changes.
        NodeP k = std::move(n->kids[0]);
        Op op = Op(n->op);
        if (op == Op::I2R) { k->d = double(k->i); }
        else if (op == Op::C2S) { k->s = std::string(1, char(k->i)); }
        else if (op != Op::Nop) { k->i = applyWrap(op, k->i); }
        k->type = n->type;
        return k;
    }
    if (n->k != NK::Binary || !n->kids[0]->isConst() || !n->kids[1]->isConst()) return n;
    const Node &l = *n->kids[0], &r = *n->kids[1];
    Op op = Op(n->op);
    int64_t i = 0;
    double d = 0;
    bool isReal = false, isStr = false;
    std::string s;
    switch (op) {
    // The 32-bit forms cut the 64-bit result back to its low half: 2147483647 + 1 becomes
    // -2147483648.
    case Op::AddI: i = int32_t(uint32_t(wrapAdd(l.i, r.i))); break;
    case Op::SubI: i = int32_t(uint32_t(wrapSub(l.i, r.i))); break;
    case Op::MulI: i = int32_t(uint32_t(wrapMul(l.i, r.i))); break;
    case Op::AddL: i = wrapAdd(l.i, r.i); break;
    case Op::SubL: i = wrapSub(l.i, r.i); break;
    case Op::MulL: i = wrapMul(l.i, r.i); break;
    case Op::DivL: case Op::ModL:
        if (r.i == 0) throw CompileError{n->line, n->col, "Division by zero"};
        // This one quotient does not fit int64_t and is undefined in C++, so the wrapped result is
        // set by hand. Other pairs truncate toward zero: -7 divided by 3 gives -2, remainder -1.
        if (l.i == INT64_MIN && r.i == -1) i = op == Op::DivL ? INT64_MIN : 0;
        else i = op == Op::DivL ? l.i / r.i : l.i % r.i;
        break;
    case Op::AddR: d = l.d + r.d; isReal = true; break;
    case Op::SubR: d = l.d - r.d; isReal = true; break;
    case Op::MulR: d = l.d * r.d; isReal = true; break;
    case Op::DivR:
        if (r.d == 0) throw CompileError{n->line, n->col, "Division by zero"};
        d = l.d / r.d; isReal = true; break;
    case Op::BAnd: i = l.i & r.i; break;
    case Op::BOr: i = l.i | r.i; break;
    case Op::BXor: i = l.i ^ r.i; break;
    // C++ leaves negative counts and counts of 64 or more undefined, so they give 0 here. Shr
    // works on the unsigned value and brings in zeros: -1 shifted right by 63 gives 1.
    case Op::Shl: i = r.i >= 64 || r.i < 0 ? 0 : int64_t(uint64_t(l.i) << r.i); break;
    case Op::Shr: i = r.i >= 64 || r.i < 0 ? 0 : int64_t(uint64_t(l.i) >> r.i); break;
    case Op::EqI: i = l.i == r.i; break;
    case Op::NeI: i = l.i != r.i; break;
    case Op::LtI: i = l.i < r.i; break;
    case Op::LeI: i = l.i <= r.i; break;
    case Op::GtI: i = l.i > r.i; break;
    case Op::GeI: i = l.i >= r.i; break;
    case Op::EqR: i = l.d == r.d; break;
    case Op::NeR: i = l.d != r.d; break;
    case Op::LtR: i = l.d < r.d; break;
    case Op::LeR: i = l.d <= r.d; break;
    case Op::GtR: i = l.d > r.d; break;
    case Op::GeR: i = l.d >= r.d; break;
    case Op::EqS: i = l.s == r.s; break;
    case Op::NeS: i = l.s != r.s; break;
    case Op::LtS: i = l.s < r.s; break;
    case Op::LeS: i = l.s <= r.s; break;
    case Op::GtS: i = l.s > r.s; break;
    case Op::GeS: i = l.s >= r.s; break;
    case Op::Concat:
        if (l.s.size() + r.s.size() > 4096) return n; // keep huge literals out of the constants
        s = l.s + r.s; isStr = true; break;
    default: return n;
    }
    // c names a second operation that expr would emit right after this one. It has to be applied
    // here too, or the folded value would differ from the computed one.
    if (n->c != 0 && !isReal && !isStr) i = applyWrap(Op(n->c), i);
    auto k = std::make_unique<Node>(NK::Const, n->line, n->type);
    k->col = n->col;
    k->i = i;
    k->d = d;
    k->s = std::move(s);
    // A one-character string also carries its character code in i. The cast keeps the code
    // non-negative: byte 0xE9 gives 233, not -23.
    if (isStr && k->s.size() == 1) k->i = static_cast<unsigned char>(k->s[0]);
    return k;
}

// nslots counts the frame slots already assigned; temp hands out numbers from there upward.
Emitter::Emitter(Program &prog, Proc &proc, int level, int resultSlot, int nslots)
    : m_prog(prog), m_proc(proc), m_level(level), m_resultSlot(resultSlot), m_nslots(nslots)
{
}

void Emitter::word(uint32_t w)
{
    // Jump targets travel in an instruction's operand, so the code must not outgrow the largest
    // offset an operand can hold.
    if (m_proc.code.size() >= kMaxA) throw CompileError{m_line, 1, "Routine too large"};
    m_proc.code.push_back(w);
    m_proc.lines.push_back(m_line);
}

size_t Emitter::emit(Op op, uint32_t a)
{
    if (a > kMaxA) throw CompileError{m_line, 1, "Routine too large"};
    size_t at = here();
    word(encode(op, a));
    return at;
}

size_t Emitter::emit2(Op op, uint32_t b, uint32_t c)
{
    size_t at = here();
    word(encode2(op, b, c));
    return at;
}

void Emitter::patch(const JumpList &list, size_t target)
{
    // Rewrites the operand and keeps the opcode, so each offset in the list must be that of an
    // instruction word, not of an extra word behind one.
    for (size_t at : list) {
        uint32_t &w = m_proc.code[at];
        w = encode(opOf(w), uint32_t(target));
    }
}

void Emitter::jumpTo(Op op, size_t target) { emit(op, uint32_t(target)); }

int Emitter::temp() { return m_nslots++; }

// Takes two words: the slot is the operand of Init, and init follows as a raw word that must not
// be read as an instruction.
void Emitter::initLocal(int slot, int init, int line)
{
    m_line = line;
    emit(Op::Init, uint32_t(slot));
    word(uint32_t(init));
}

void Emitter::body(const Node &block)
{
    stmt(block);
    // Exit jumps land on the closing Halt or Ret, sharing it with the path that runs off the end.
    patchHere(m_exits);
    emit(m_level == 0 ? Op::Halt : Op::Ret);
    // A jump to a return returns: one dispatch fewer on every path that leaves through the end.
    std::vector<uint32_t> &code = m_proc.code;
    // Steps over extra words, whose raw values could look like a Jmp. One word replaces one word,
    // so no offset moves. Level 0 closes with Halt, and jumps to that stay as they are.
    for (size_t k = 0; k < code.size(); k += 1 + kOpInfo[size_t(opOf(code[k]))].extraWords) {
        if (opOf(code[k]) == Op::Jmp && argA(code[k]) < code.size() && opOf(code[argA(code[k])]) == Op::Ret)
            code[k] = encode(Op::Ret);
    }
}

void Emitter::constant(const Node &n)
{
    const Type *t = n.type;
    if (t->kind == TK::String) {
        if (n.s.empty()) { emit(Op::PushNil); return; }
        // Equal strings within one routine share one table entry. The map belongs to this emitter,
        // so another routine adds its own.
        auto it = m_strConsts.find(n.s);
        int idx;
        if (it != m_strConsts.end()) {
            idx = it->second;
        } else {
            Constant c;
            c.kind = Constant::Kind::Str;
            c.s = n.s;
            idx = int(m_prog.constants.size());
            m_prog.constants.push_back(std::move(c));
            m_strConsts[n.s] = idx;
        }
        emit(Op::PushK, uint32_t(idx));
        return;
    }
    if (t->kind == TK::Double) {
        Constant c;
        c.kind = Constant::Kind::Real;
        c.d = n.d;
        m_prog.constants.push_back(c);
        emit(Op::PushK, uint32_t(m_prog.constants.size() - 1));
        return;
    }
    if (t->kind == TK::Nil) { emit(Op::PushNil); return; }
    // Integers in the signed 24-bit range sit in the instruction itself: 8388607 goes out with
    // PushI, while 8388608 needs a table entry. The mask removes the upper bits of negative
    // values, which would otherwise exceed the operand.
    if (n.i >= -(1 << 23) && n.i < (1 << 23)) {
        emit(Op::PushI, uint32_t(n.i) & kMaxA);
        return;
    }
    Constant c;
    c.i = n.i;
    m_prog.constants.push_back(c);
    emit(Op::PushK, uint32_t(m_prog.constants.size() - 1));
}

// Chooses among five instructions by where the variable lives and whether its slot holds an
// address. Callers pass the set for loading, storing or taking an address, so all three follow the
// same rule.
void Emitter::varOp(const Node &v, Op local, Op viaRef, Op global, Op up, Op upRef)
{
    // Scalars in the routine's own frame or the globals skip the reference entirely.
    if (v.c == 0 && v.type && (v.type->isOrdinal() || v.type->kind == TK::Double)) {
        if (local == Op::LdL) { local = Op::LdLN; global = Op::LdGN; }
        else if (local == Op::StL) { local = Op::StLN; global = Op::StGN; }
    }
    if (v.b < 0) { emit(global, uint32_t(v.a)); return; }
    // Number of levels between this routine and the variable's owner: from level 3, a variable of
    // level 1 has depth 2. It shares one word with the slot, hence the limit of 255.
    int depth = m_level - v.b;
    if (depth == 0) { emit(v.c ? viaRef : local, uint32_t(v.a)); return; }
    if (depth > 255) throw CompileError{v.line, v.col, "Nesting too deep"};
    emit2(v.c ? upRef : up, uint32_t(depth), uint32_t(v.a));
}

void Emitter::store(const Node &v) { varOp(v, Op::StL, Op::StV, Op::StG, Op::StU, Op::StUV); }

// Pushes the address of a designator.
void Emitter::addr(const Node &n)
{
    if (n.line) m_line = n.line;
    switch (n.k) {
    case NK::Var:
        varOp(n, Op::AdrL, Op::AdrV, Op::AdrG, Op::AdrU, Op::AdrUV);
        return;
    case NK::Index: {
        TK bk = n.kids[0]->type->kind;
        // For dynamic and open arrays the array value is pushed and indexed; for the other bases
        // the element address is computed from the address of the base.
        if (bk == TK::DynArray || bk == TK::OpenArray) {
            expr(*n.kids[0]);
            expr(*n.kids[1]);
            emit(Op::DIdxA);
        } else {
            addr(*n.kids[0]);
            expr(*n.kids[1]);
            emit(Op::IdxA, uint32_t(n.a));
        }
        return;
    }
    case NK::Field:
        addr(*n.kids[0]);
        emit(Op::FldA, uint32_t(n.a));
        return;
    default:
        throw CompileError{n.line, n.col, "Variable required"};
    }
}

void Emitter::call(const Node &n)
{
    const Signature &sig = *n.sig;
    for (size_t k = 0; k < sig.params.size() && k < n.kids.size(); ++k) {
        // A Var parameter needs the address of its argument, so the argument must be a designator;
        // addr throws for anything else.
        if (sig.params[k].mode == ParamMode::Var) addr(*n.kids[k]);
        else expr(*n.kids[k]);
    }
    // addr may have left m_line on an argument's line; the call is recorded under its own.
    if (n.line) m_line = n.line;
    switch (CallKind(n.op)) {
    // The procedural value is the last kid, behind the arguments, and so ends up on top of them on
    // the stack.
    case CallKind::Indirect: expr(*n.kids.back()); emit(Op::CallP); break;
    case CallKind::Script: emit(Op::Call, uint32_t(n.a)); break;
    case CallKind::Native: emit(Op::CallB, uint32_t(n.a)); break;
    case CallKind::Host: emit(Op::CallH, uint32_t(n.a)); break;
    }
}

void Emitter::expr(const Node &n)
{
    int saved = m_line;
    if (n.line) m_line = n.line;
    switch (n.k) {
    case NK::Const: constant(n); break;
    case NK::Var: varOp(n, Op::LdL, Op::LdV, Op::LdG, Op::LdU, Op::LdUV); break;
    case NK::Index: {
        if (regPush(n)) break;
        TK bk = n.kids[0]->type->kind;
        expr(*n.kids[0]);
        expr(*n.kids[1]);
        if (bk == TK::String) emit(Op::SIdx);
        else if (bk == TK::StaticArray) emit(Op::Idx, uint32_t(n.a));
        else emit(Op::DIdx);
        break;
    }
    case NK::Field:
        expr(*n.kids[0]);
        emit(Op::Fld, uint32_t(n.a));
        break;
    case NK::Call: call(n); break;
    case NK::Unary:
        expr(*n.kids[0]);
        emit(Op(n.op));
        if (n.c) emit(Op(n.c));
        break;
    case NK::Binary:
        if (regPush(n)) break;
        expr(*n.kids[0]);
        expr(*n.kids[1]);
        emit(Op(n.op));
        if (n.c) emit(Op(n.c));
        break;
    case NK::AndThen: case NK::OrElse: {
        JumpList other;
        // Used as a value, the condition becomes 1 or 0. For 'a and b', falling through means both
        // held and pushes 1, while either failing test jumps to the push of 0. For 'or' the roles
        // are swapped.
        if (n.k == NK::AndThen) condFalse(n, other);
        else condTrue(n, other);
        emit(Op::PushI, n.k == NK::AndThen ? 1 : 0);
        size_t j = emit(Op::Jmp);
        patchHere(other);
        emit(Op::PushI, n.k == NK::AndThen ? 0 : 1);
        patchHere({j});
        break;
    }
    case NK::Convert:
        expr(*n.kids[0]);
        if (Op(n.op) != Op::Nop) emit(Op(n.op));
        break;
    case NK::SetCons:
        emit(Op::SetNew);
        // The set is built up step by step: [1, 3..5] emits SetNew, 1, SetAdd, 3, 5, SetRange.
        for (auto &k : n.kids) {
            if (k->k == NK::Range) {
                expr(*k->kids[0]);
                expr(*k->kids[1]);
                emit(Op::SetRange);
            } else {
                expr(*k);
                emit(Op::SetAdd);
            }
        }
        break;
    case NK::ArrConst: {
        for (auto &k : n.kids) {
            const Type *t = k->type;
            if (n.c) {
                // tag: 0 integer, 1 real, 2 string, 3 char, 4 boolean, 5 object, 6 other
                int tag = t->isInteger() || t->kind == TK::Enum ? 0 : t->kind == TK::Double ? 1 : t->kind == TK::String ? 2
                        : t->kind == TK::Char ? 3 : t->kind == TK::Boolean ? 4 : t->kind == TK::Class || t->kind == TK::Nil ? 5 : 6;
                // Cardinal and Int64 get a tag of their own, replacing whatever the chain above
                // chose.
                if (t->kind == TK::Cardinal || t->kind == TK::Int64) tag = 7;
                emit(Op::PushI, uint32_t(tag));
            }
            expr(*k);
        }
        // The operand packs the element count and, in its lowest bit, whether tags were pushed:
        // three elements give 6 without tags and 7 with them.
        emit(Op::ArrConst, uint32_t(n.kids.size() * 2 + (n.c ? 1 : 0)));
        break;
    }
    default:
        throw CompileError{n.line, n.col, "Expression expected"};
    }
    m_line = saved;
}

// Emits a jump to out taken when n is false; falls through when it is true.
void Emitter::condFalse(const Node &n, JumpList &out)
{
    if (n.k == NK::AndThen) {
        condFalse(*n.kids[0], out);
        condFalse(*n.kids[1], out);
    } else if (n.k == NK::OrElse) {
        // In 'a or b' a true a must skip b, so it jumps to the point right after the test. out is
        // taken only when both are false.
        JumpList yes;
        condTrue(*n.kids[0], yes);
        condFalse(*n.kids[1], out);
        patchHere(yes);
    } else if (n.k == NK::Unary && Op(n.op) == Op::LNot) {
        // Negation costs no instruction: the operand is tested for the opposite outcome with the
        // same jump list.
        condTrue(*n.kids[0], out);
    } else if (!regJump(n, false, out)) {
        expr(n);
        out.push_back(emit(Op::JF));
    }
}

void Emitter::condTrue(const Node &n, JumpList &out)
{
    if (n.k == NK::OrElse) {
        condTrue(*n.kids[0], out);
        condTrue(*n.kids[1], out);
    } else if (n.k == NK::AndThen) {
        // Mirror of the case in condFalse: a false first operand skips the second and falls
        // through, and only both being true reaches out.
        JumpList no;
        condFalse(*n.kids[0], no);
        condTrue(*n.kids[1], out);
        patchHere(no);
    } else if (n.k == NK::Unary && Op(n.op) == Op::LNot) {
        condFalse(*n.kids[0], out);
    } else if (!regJump(n, true, out)) {
        expr(n);
        out.push_back(emit(Op::JT));
    }
}

// Undoes the regions a jump leaves, innermost first.
void Emitter::leaveRegions(size_t downTo)
{
    // Works on a copy because emitting a finally block can itself change m_regions. The full list
    // is put back at the end, since the code after the jump still lies inside these regions.
    std::vector<Region> saved(m_regions.begin(), m_regions.end());
    for (size_t k = saved.size(); k > downTo; --k) {
        const Region &r = saved[k - 1];
        // The region being left no longer counts while its finally statements are emitted, so an
        // Exit among them closes only the outer regions and does not emit the same block again
        // without end.
        m_regions.resize(k - 1);
        switch (r.kind) {
        case Region::TryBody: emit(Op::PopH); break;
        case Region::ExceptBody: emit(Op::EndExc); break;
        case Region::FinallyBody:
            emit(Op::PopH);
            stmt(*r.finallyBlock);
            emit(Op::EndFin);
            break;
        }
    }
    m_regions = std::move(saved);
}

void Emitter::stmt(const Node &n)
{
    if (n.line) m_line = n.line;
    switch (n.k) {
    case NK::Empty: break;
    case NK::Block:
        for (auto &k : n.kids) stmt(*k);
        break;
    case NK::Assign: {
        const Node &lhs = *n.kids[0];
        if (regAssign(lhs, *n.kids[1])) break;
        if (lhs.k == NK::Var) {
            expr(*n.kids[1]);
            store(lhs);
        } else {
            // The address goes on the stack before the value, so index expressions on the left run
            // before the right side.
            addr(lhs);
            expr(*n.kids[1]);
            emit(Op::StI);
        }
        break;
    }
    case NK::Append: {
        const Node &v = *n.kids[0];
        // The append instructions reach only globals and the routine's own frame. A string of an
        // enclosing routine is loaded, joined and stored back once per piece.
        bool direct = v.b < 0 || v.b == m_level;
        for (size_t k = 1; k < n.kids.size(); ++k) {
            if (direct) {
                expr(*n.kids[k]);
                emit(v.b < 0 ? Op::AppendG : Op::AppendL, uint32_t(v.a));
            } else {
                expr(v);
                expr(*n.kids[k]);
                emit(Op::Concat);
                store(v);
            }
        }
        break;
    }
    case NK::SSet:
        addr(*n.kids[0]);
        expr(*n.kids[1]);
        expr(*n.kids[2]);
        emit(Op::SSet);
        break;
    case NK::ExprStmt:
        expr(*n.kids[0]);
        // A call without a type leaves no result on the stack, so there is nothing to remove.
        if (n.kids[0]->type) emit(Op::Pop);
        break;
    case NK::If: {
        const Node &c = *n.kids[0];
        // With a constant condition only the branch that runs is emitted; false without an else
        // part emits nothing.
        if (c.isConst()) {
            if (c.i) stmt(*n.kids[1]);
            else if (n.kids.size() > 2) stmt(*n.kids[2]);
            break;
        }
        JumpList no;
        condFalse(c, no);
        stmt(*n.kids[1]);
        if (n.kids.size() > 2) {
            size_t j = emit(Op::Jmp);
            patchHere(no);
            stmt(*n.kids[2]);
            patchHere({j});
        } else {
            patchHere(no);
        }
        break;
    }
    case NK::While: {
        // The test sits after the body, so a round runs one jump: back to the body while it holds.
        size_t enter = emit(Op::Jmp);
        size_t top = here();
        // Records how many regions are open at loop entry, so that Break and Continue close only
        // those opened inside the body. With one try around the loop and one inside, just the
        // inner one is closed.
        m_loops.push_back(Loop{{}, {}, m_regions.size()});
        stmt(*n.kids[1]);
        Loop l = std::move(m_loops.back());
        m_loops.pop_back();
        patchHere({enter});
        patchHere(l.continues);
        // The body has moved m_line on, so it is set back for the test, which is emitted last but
        // belongs to the loop's head.
        m_line = n.line ? n.line : m_line;
        JumpList again;
        condTrue(*n.kids[0], again);
        patch(again, top);
        patchHere(l.breaks);
        break;
    }
    case NK::Repeat: {
        size_t top = here();
        m_loops.push_back(Loop{{}, {}, m_regions.size()});
        stmt(*n.kids[0]);
        Loop l = std::move(m_loops.back());
        m_loops.pop_back();
        // Continue goes to the condition, not to the top, so the test is still made; a false
        // result starts the next round.
        patchHere(l.continues);
        JumpList no;
        condFalse(*n.kids[1], no);
        patch(no, top);
        patchHere(l.breaks);
        break;
    }
    case NK::For: {
        // slots b: the counter, b+1: the limit; the variable gets the counter each round
        if (regFor(n)) break;
        const Node &v = *n.kids[0];
        int ctr = n.b;
        // Both bounds are evaluated once, start first, and kept in slots, so changes made by the
        // body to what they were computed from have no effect on the loop.
        expr(*n.kids[1]);
        emit(Op::StLN, uint32_t(ctr));
        expr(*n.kids[2]);
        emit(Op::StLN, uint32_t(ctr + 1));
        emit(Op::LdLN, uint32_t(ctr));
        emit(Op::LdLN, uint32_t(ctr + 1));
        // Tested before the first round: 'for 5 to 3' finds 5 > 3 and leaves at once, without
        // having stored anything in the variable.
        emit(n.a ? Op::GtI : Op::LtI);
        size_t out = emit(Op::JT);
        size_t top = here();
        emit(Op::LdLN, uint32_t(ctr));
        store(v);
        m_loops.push_back(Loop{{}, {}, m_regions.size()});
        stmt(*n.kids[3]);
        Loop l = std::move(m_loops.back());
        m_loops.pop_back();
        patchHere(l.continues);
        // Continue lands here, so the counter is still advanced. The start of the body follows as
        // an extra word; it is already known and needs no patching.
        emit(n.a ? Op::ForUp : Op::ForDown, uint32_t(ctr));
        word(uint32_t(top));
        patchHere({out});
        patchHere(l.breaks);
        break;
    }
    case NK::Case: {
        const Node &sel = *n.kids[0];
        bool str = sel.type->kind == TK::String;
        // The selector is evaluated once and kept in slot b, because each label test loads it
        // again.
        expr(sel);
        emit(Op::StL, uint32_t(n.b));
        JumpList ends;
        size_t k = 1;
        for (; k < n.kids.size() && n.kids[k]->k == NK::CaseArm; ++k) {
            const Node &arm = *n.kids[k];
            JumpList hit;
            for (size_t j = 0; j + 1 < arm.kids.size(); ++j) {
                const Node &lab = *arm.kids[j];
                // A range takes two tests. For the label 5..9 a selector of 3 fails the first and
                // jumps to miss, the next label; 7 passes both and jumps to the arm.
                if (lab.k == NK::Range) {
                    JumpList miss;
                    emit(Op::LdL, uint32_t(n.b));
                    expr(*lab.kids[0]);
                    emit(str ? Op::GeS : Op::GeI);
                    miss.push_back(emit(Op::JF));
                    emit(Op::LdL, uint32_t(n.b));
                    expr(*lab.kids[1]);
                    emit(str ? Op::LeS : Op::LeI);
                    hit.push_back(emit(Op::JT));
                    patchHere(miss);
                } else {
                    emit(Op::LdL, uint32_t(n.b));
                    expr(lab);
                    emit(str ? Op::EqS : Op::EqI);
                    hit.push_back(emit(Op::JT));
                }
            }
            // Reached when no label of this arm matched. Arms are tried in order and each ends
            // with a jump past the rest, so the first match wins.
            size_t next = emit(Op::Jmp);
            patchHere(hit);
            stmt(*arm.kids.back());
            ends.push_back(emit(Op::Jmp));
            patchHere({next});
        }
        if (k < n.kids.size()) stmt(*n.kids[k]);
        patchHere(ends);
        break;
    }
    case NK::TryExcept: {
        // The operand of Try is the handler's offset, patched below. On the normal path PopH takes
        // the handler off again and the jump skips its code.
        size_t t = emit(Op::Try);
        m_regions.push_back(Region{Region::TryBody});
        stmt(*n.kids[0]);
        m_regions.pop_back();
        emit(Op::PopH);
        size_t j = emit(Op::Jmp);
        patchHere({t});
        // While this region is open, a jump out of the handler emits EndExc first, as the normal
        // end of the handler does.
        m_regions.push_back(Region{Region::ExceptBody});
        if (n.a) {
            emit(Op::CallB, uint32_t(library().findHidden("CurrentException")));
            // The on-clause variable is reached through a made-up Var node with slot b and level
            // c. It has no type, so varOp uses the general store instead of the scalar one.
            Node v(NK::Var, n.line);
            v.a = n.b;
            v.b = n.c;
            store(v);
        }
        stmt(*n.kids[1]);
        m_regions.pop_back();
        emit(Op::EndExc);
        patchHere({j});
        break;
    }
    case NK::TryFinally: {
        size_t t = emit(Op::TryF);
        // The region carries the finally block, so leaveRegions can emit a copy of it in front of
        // each jump that leaves the body.
        m_regions.push_back(Region{Region::FinallyBody, n.kids[1].get()});
        stmt(*n.kids[0]);
        m_regions.pop_back();
        emit(Op::PopH);
        // The normal path falls into the same code that TryF leads to, so both run this one copy
        // of the finally statements and end at EndFin.
        patchHere({t});
        stmt(*n.kids[1]);
        emit(Op::EndFin);
        break;
    }
    case NK::Raise:
        if (n.kids.empty()) {
            emit(Op::ReRaise);
        } else {
            expr(*n.kids[0]);
            emit(Op::Raise);
        }
        break;
    case NK::BindAddr: {
        // The address is taken once, on entry. The slot node leaves c at 0, so store writes the
        // address into the slot itself rather than through it.
        addr(*n.kids[0]);
        Node slot(NK::Var, n.line);
        slot.a = n.a;
        slot.b = n.b;
        store(slot);
        break;
    }
    case NK::Label: case NK::Goto: {
        size_t id = size_t(n.a);
        // A goto may come before its label, so whichever is emitted first makes room for the
        // index.
        if (m_labelAt.size() <= id) { m_labelAt.resize(id + 1, kNoLabel); m_labelJumps.resize(id + 1); }
        if (n.k == NK::Label) {
            m_labelAt[id] = here();
            // Gotos emitted before the label were waiting in this list; later ones find the offset
            // in m_labelAt and need no patching.
            patchHere(m_labelJumps[id]);
            m_labelJumps[id].clear();
            stmt(*n.kids[0]);
        } else {
            leaveRegions(size_t(n.b));
            // a backward jump is a back-edge: the VM checks the cancel token and the step cap there
            if (m_labelAt[id] != kNoLabel) jumpTo(Op::Jmp, m_labelAt[id]);
            else m_labelJumps[id].push_back(emit(Op::Jmp));
        }
        break;
    }
    case NK::Exit:
        // Leaves the whole routine, so each open region is closed, from the innermost outward,
        // before the jump that body patches to the end.
        leaveRegions(0);
        m_exits.push_back(emit(Op::Jmp));
        break;
    case NK::Break: case NK::Continue: {
        Loop &l = m_loops.back();
        leaveRegions(l.regionDepth);
        size_t j = emit(Op::Jmp);
        (n.k == NK::Break ? l.breaks : l.continues).push_back(j);
        break;
    }
    default:
        throw CompileError{n.line, n.col, "Statement expected"};
    }
}

} // namespace qo::script
