// SPDX-License-Identifier: GPL-3.0-or-later
// VM loop. pc, sp, base and the constants live in locals; calls and returns reload them. The
// cancel flag (which also carries the step cap) is read once per back-edge and call, so every loop
// and every recursion notices a stop. Slow paths throw ScriptError, caught once per run() round
// and turned into a jump to the innermost handler.
#include "scripting/engine/vm.h"

#include "scripting/engine/library.h"
#include "scripting/engine/opcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace qo::script {

namespace {

// Executes a compiled program word by word, starting in procs[0] and ending at Halt. Arguments,
// locals and operands share one array of Values: a call lays the callee's frame over the operands
// its caller pushed, and a return leaves the result where they stood. The register ops bypass the
// operand stack and name frame, global or constant slots directly. Copying a Value shares its heap
// object, so the helpers before run() split a shared array or string before it is changed in
// place. Errors leave the inner loop as C++ exceptions and re-enter it at a handler.
ArrObj *uniqueArr(Budget &b, Value *slot)
{
    // A static array or record slot needs its default from Init or InitG before the first write
    // reaches it.
    if (!slot->r) raise(ErrorCode::InvalidOperation, "uninitialised aggregate");
    ArrObj *a = arrOf(*slot);
    if (a->m_refs > 1) {
        // The copy is shallow: payloads are copied and the elements' heap objects shared. A nested
        // record is split only when a write reaches it and calls uniqueArr on its own slot.
        auto *c = new ArrObj(&b, a->m_elems.size());
        Ref keep(c);
        for (size_t k = 0; k < a->m_elems.size(); ++k) {
            c->m_elems[k].i = a->m_elems[k].i;
            c->m_elems[k].r = a->m_elems[k].r;
        }
        // The old array had more than one reference, so giving up this slot's share cannot delete
        // it.
        slot->r = std::move(keep);
        a = c;
    }
    return a;
}

// Gives the slot a string of its own before a byte is changed in place. The slot must hold a
// non-empty string: null is not checked, and makeStr would return null for empty text. SSet meets
// this through its bounds check.
StrObj *uniqueStr(Budget &b, Value *slot)
{
    StrObj *s = static_cast<StrObj *>(slot->r.get());
    if (s->m_refs > 1) {
        Value n = makeStr(b, s->m_s);
        slot->r = std::move(n.r);
        s = static_cast<StrObj *>(slot->r.get());
    }
    return s;
}

// Appends piece to the string in slot, in place when the slot holds the only reference. Null on
// either side is the empty string. An empty slot simply takes over piece's reference, so piece may
// come back null and the caller still has to clear it.
void appendTo(Budget &b, Value *slot, Value &piece)
{
    if (!piece.r) return;
    if (!slot->r) { slot->r = std::move(piece.r); return; }
    StrObj *s = static_cast<StrObj *>(slot->r.get());
    std::string_view p = strOf(piece);
    size_t need = checkedAdd(s->m_s.size(), p.size());
    if (s->m_refs == 1) {
        if (need > s->m_s.capacity()) {
            // Doubling keeps repeated appends cheap. With 10 bytes in a capacity of 15 and a piece
            // of 8, need is 18 and cap becomes 30, so 15 more bytes are charged.
            size_t cap = std::max(need, s->m_s.capacity() * 2);
            // Charged before reserve, so passing the limit raises while the string is still
            // unchanged.
            b.charge(cap - s->m_s.capacity());
            // Kept in step with the budget at once: if reserve throws, the destructor still
            // credits the right amount.
            s->m_charged += cap - s->m_s.capacity();
            s->m_s.reserve(cap);
            // reserve may give more than was asked for, so the charge is settled against the real
            // capacity.
            s->recharge(sizeof(StrObj) + s->m_s.capacity());
        }
        s->m_s.append(p);
    } else {
        // Covers the temporary buffer while it is built. The amount is credited again below
        // because makeStr charges the finished string itself.
        b.charge(need);
        std::string n;
        n.reserve(need);
        n.append(s->m_s).append(p);
        b.credit(need);
        slot->r = makeStr(b, std::move(n)).r;
    }
}

// Compares bytes as unsigned values and treats null as empty. A prefix sorts first, so "ab" comes
// before "abc".
int cmpStr(const Value &a, const Value &b) { return strOf(a).compare(strOf(b)); }

// Truncating division of operands other than -1 and 0; a 32-bit divide when both fit, as it takes
// fewer cycles than a 64-bit one on common cores.
inline int64_t quotient(int64_t x, int64_t y)
{
    // The cast changes any value outside the 32-bit range, so 5000000000 fails this test and takes
    // the 64-bit divide. Excluding -1 also rules out the one 32-bit quotient that overflows,
    // INT32_MIN / -1.
    if (int32_t(x) == x && int32_t(y) == y) return int32_t(x) / int32_t(y);
    return x / y;
}
inline int64_t remainder(int64_t x, int64_t y)
{
    // The sign follows the dividend: -7 and 2 give -1.
    if (int32_t(x) == x && int32_t(y) == y) return int32_t(x) % int32_t(y);
    return x % y;
}

} // namespace

#if defined(__GNUC__) && !defined(__clang__)
// Merging the identical jumps that end the threaded ops would undo the threading.
#pragma GCC optimize("no-crossjumping")
#endif
#if defined(__GNUC__)
// Gives an op a label next to its case, so that it can be reached by the switch and by the jump
// table alike.
#define QO_LABEL(NAME) L_##NAME:
// The opcode is the low byte of a word, hence the mask and the 256 table entries.
#define QO_NEXT do { w = *pc++; goto *jump[w & 0xFF]; } while (0)
#else
#define QO_LABEL(NAME)
// Leaves the switch and goes round the loop to the fetch. QO_NEXT must therefore not stand inside
// a loop within an op, where this form would leave only that loop.
#define QO_NEXT break
#endif
#define QO_CASE(NAME) case Op::NAME: QO_LABEL(NAME)
// An op named here needs a QO_LABEL, as the table below takes its address. An op with a label but
// no entry still works, through the switch.
#define QO_THREADED_OPS(X) \
    X(PushI) X(LdL) X(StL) X(LdLN) X(StLN) X(LdGN) X(StGN) X(AddI) X(SubI) X(AppendL) \
    X(EqI) X(NeI) X(LtI) X(LeI) X(GtI) X(GeI) X(EqR) X(NeR) X(LtR) X(LeR) X(GtR) X(GeR) \
    X(Jmp) X(JF) X(JT) X(ForUp) X(ForDown) X(Call) X(Ret) X(CallB) X(CallH) X(DIdx) X(DIdxA) \
    X(MovR) X(AddIR) X(SubIR) X(MulIR) X(DivIR) X(AddLR) X(SubLR) X(MulLR) X(DivLR) X(ModLR) \
    X(PAddIR) X(PSubIR) X(PMulIR) X(PDivIR) X(PAddLR) X(PSubLR) X(PMulLR) X(PDivLR) X(PModLR) \
    X(JEqR) X(JNeR) X(JLtR) X(JLeR) X(JGtR) X(JGeR) X(IdxDR) X(IdxSR) X(StIdxDR) X(StIdxSR) X(ForUpR) X(ForDownR) \
    X(DivIKR) X(DivLKR) X(ModLKR) X(AddToIR) X(SubFromIR) X(AddToLR) X(SubFromLR)

// Runs until Halt returns. Every pass of the outer loop is one stretch of execution without an
// error: an exception ends it, enterHandler picks the place to go on, and the locals are reloaded
// for the next pass. The position of an error is worked out from pc, so ops make their checks
// before they move pc to a jump target.
void RunState::run()
{
    const Program &P = *m_program;
    const Library &lib = library();
    Value *const stackEnd = m_stack.get() + m_stackSlots;
    const Value *K = m_constants.data();
    Value *G = m_globals.data();
    const std::atomic<bool> &trap = m_cancel->flag();

    const Proc *proc = &P.procs[0];
    // The spaces a register operand names: R[0] is the running frame's base, so it follows every
    // call, return and jump to a handler.
    // The fourth space is never named; it repeats the constants so that no operand reads past R.
    Value *R[4] = {m_stack.get(), G, const_cast<Value *>(K), const_cast<Value *>(K)};
    Value *&base = R[0];
    // Operands start above the frame's slots, so a push never lands on a local.
    Value *sp = base + proc->nslots;
    const uint32_t *code = proc->code.data();
    const uint32_t *pc = code;
    // The outermost frame has no return address and no static link, so its code has to end in Halt
    // and not in Ret.
    m_frames.push_back(Frame{proc, 0, nullptr, base, -1});
    // Each frame's slots and operands, with room to spare for what a slow path pushes.
    auto reach = [&](Value *frameStart, const Proc *p) {
        // A high-water mark: it only grows here, and it is clamped to the end of the stack.
        m_stackHigh = std::max(m_stackHigh, std::min(stackEnd, frameStart + p->nslots + p->maxStack + 64));
    };
    reach(base, proc);

    uint64_t steps = m_steps; // a run() lasts the whole run, so the count never goes back
    auto checkTrap = [&]() {
        // Relaxed order is enough, since no other data is read on the strength of this flag.
        if (trap.load(std::memory_order_relaxed)) raise(ErrorCode::Cancelled);
        // Counts back-edges and calls, not instructions: a start value of 3 raises at the third
        // check. A start value of 0 wraps round at the first decrement and so puts no practical
        // limit on the run.
        if (--steps == 0) raise(ErrorCode::Cancelled, "step limit");
    };

    // The ops a loop or a call runs most end by jumping straight to the next op's code, each from
    // a jump of its own (which predicts far better than the one shared jump of a switch); the
    // others go through the switch.
    uint32_t w = 0;
#if defined(__GNUC__)
    void *jump[256];
    // Ops outside the list land on the switch with w already fetched, so a threaded op can be
    // followed by any other op.
    for (void *&j : jump) j = &&L_Switch;
#define QO_THREAD(NAME) jump[size_t(Op::NAME)] = &&L_##NAME;
    QO_THREADED_OPS(QO_THREAD)
#undef QO_THREAD
#endif
    for (;;) {
        // Declared outside the try so that enterHandler runs after the catch clause has ended and
        // the caught exception is gone.
        RunError info;
        try {
            for (;;) {
                // From here on pc points past the op's first word. Ops with more words must
                // consume them all on every path that goes on to the next op.
                w = *pc++;
                QO_LABEL(Switch)
                if (opOf(w) >= Op::Count_) __builtin_unreachable(); // the compiler emits no other
                switch (opOf(w)) {
                case Op::Nop: break;
                // Writes only the payload. This relies on slots above sp holding no reference,
                // which is why each pop either moves the reference out or resets it.
                QO_CASE(PushI) sp->i = argSA(w); ++sp; QO_NEXT;
                case Op::PushK: *sp++ = K[argA(w)]; break;
                case Op::PushNil: sp->i = 0; ++sp; break;
                case Op::Pop: --sp; sp->r.reset(); sp->i = 0; break;
                case Op::Dup: *sp = sp[-1]; ++sp; break;
                QO_CASE(LdL) *sp++ = base[argA(w)]; QO_NEXT;
                // Moving a Value nulls the source's reference but leaves its payload, so the
                // payload is cleared by hand. The local's old reference is released by the
                // assignment.
                QO_CASE(StL) --sp; base[argA(w)] = std::move(*sp); sp->i = 0; QO_NEXT;
                case Op::LdG: *sp++ = G[argA(w)]; break;
                case Op::StG: --sp; G[argA(w)] = std::move(*sp); sp->i = 0; break;
                // The N forms copy just the payload and skip the reference count, so they suit
                // only types that keep nothing in r.
                QO_CASE(LdLN) sp->i = base[argA(w)].i; ++sp; QO_NEXT;
                QO_CASE(StLN) --sp; base[argA(w)].i = sp->i; sp->i = 0; QO_NEXT;
                QO_CASE(LdGN) sp->i = G[argA(w)].i; ++sp; QO_NEXT;
                QO_CASE(StGN) --sp; G[argA(w)].i = sp->i; sp->i = 0; QO_NEXT;
                // The slot holds an address, as for a var parameter, and the value is read from
                // where it points.
                case Op::LdV: *sp++ = *base[argA(w)].addr; break;
                case Op::StV: --sp; *base[argA(w)].addr = std::move(*sp); sp->i = 0; break;
                // Like LdL, but the slot is looked up in the frame that frameBase finds for
                // operand B instead of the running one.
                case Op::LdU: *sp++ = frameBase(int(argB(w)))[argC(w)]; break;
                case Op::StU: --sp; frameBase(int(argB(w)))[argC(w)] = std::move(*sp); sp->i = 0; break;
                case Op::LdUV: *sp++ = *frameBase(int(argB(w)))[argC(w)].addr; break;
                case Op::StUV: --sp; *frameBase(int(argB(w)))[argC(w)].addr = std::move(*sp); sp->i = 0; break;
                case Op::AdrL: sp->addr = &base[argA(w)]; ++sp; break;
                case Op::AdrG: sp->addr = &G[argA(w)]; ++sp; break;
                // Passes on an address already held in the slot. Copying the whole Value also
                // copies r, which keeps the addressed container alive.
                case Op::AdrV: *sp++ = base[argA(w)]; break;
                case Op::AdrU: sp->addr = &frameBase(int(argB(w)))[argC(w)]; ++sp; break;
                case Op::AdrUV: *sp++ = frameBase(int(argB(w)))[argC(w)]; break;
                case Op::LdI: {
                    // Copied out first: the reference in sp[-1] may be the last one to the
                    // container that holds this value, and overwriting it could delete the source
                    // during the assignment.
                    Value v = *sp[-1].addr;
                    sp[-1] = std::move(v);
                    break;
                }
                case Op::StI: {
                    // The stack holds the address below the value. Both are popped, and the
                    // container reference is dropped only after the store has gone through.
                    --sp;
                    *sp[-1].addr = std::move(*sp);
                    sp->i = 0;
                    --sp;
                    sp->r.reset();
                    sp->i = 0;
                    break;
                }
                case Op::Idx: {
                    const ArrayInfo &ai = P.arrays[argA(w)];
                    // After the subtraction one unsigned compare covers both ends. In
                    // array[1..10], index 0 becomes -1, which is huge as unsigned, and index 11
                    // becomes 10, which is not below the count of 10.
                    int64_t i = sp[-1].i - ai.low;
                    if (uint64_t(i) >= uint64_t(ai.count)) raise(ErrorCode::OutOfRange, std::to_string(sp[-1].i));
                    --sp;
                    sp->i = 0;
                    // Taken before sp[-1] is overwritten, as that may release the array the
                    // element lives in.
                    Value e = arrOf(sp[-1])->m_elems[size_t(i)];
                    sp[-1] = std::move(e);
                    break;
                }
                case Op::IdxA: {
                    const ArrayInfo &ai = P.arrays[argA(w)];
                    int64_t i = sp[-1].i - ai.low;
                    if (uint64_t(i) >= uint64_t(ai.count)) raise(ErrorCode::OutOfRange, std::to_string(sp[-1].i));
                    --sp;
                    sp->i = 0;
                    // Yields an address to write through, so the array is split from other holders
                    // first. That may replace the array in the slot, so the element's address is
                    // taken afterwards.
                    ArrObj *a = uniqueArr(m_budget, sp[-1].addr);
                    sp[-1].addr = &a->m_elems[size_t(i)];
                    // The reference to the inner array is made before the old one is released, so
                    // stepping down through nested containers never leaves the address without an
                    // owner.
                    sp[-1].r = Ref(a);
                    break;
                }
                case Op::DIdx: case Op::DIdxA: QO_LABEL(DIdx) QO_LABEL(DIdxA) {
                    int64_t i = sp[-1].i;
                    ArrObj *a = arrOf(sp[-2]);
                    // Null is the empty dynamic array, for which every index is out of range. A
                    // negative index fails through the unsigned compare.
                    if (!a || uint64_t(i) >= a->m_elems.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
                    --sp;
                    sp->i = 0;
                    if (opOf(w) == Op::DIdx) {
                        Value e = a->m_elems[size_t(i)];
                        sp[-1] = std::move(e);
                    } else {
                        // Dynamic arrays are shared, so nothing is split here and a write shows
                        // through every reference. The reference left in sp[-1] keeps the array
                        // alive while its element is addressed.
                        sp[-1].addr = &a->m_elems[size_t(i)];
                    }
                    QO_NEXT;
                }
                case Op::SIdx: {
                    int64_t i = sp[-1].i;
                    std::string_view s = strOf(sp[-2]);
                    // Strings count from 1: a length of 3 accepts 1 to 3, and the empty string
                    // accepts nothing.
                    if (i < 1 || uint64_t(i) > s.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
                    // Going through unsigned char keeps bytes from 128 up within Char's range of 0
                    // to 255. The byte is read before the reset below, which may free the string.
                    int64_t c = static_cast<unsigned char>(s[size_t(i - 1)]);
                    --sp;
                    sp->i = 0;
                    sp[-1].r.reset();
                    sp[-1].i = c;
                    break;
                }
                case Op::SSet: {
                    // From the top down the stack holds the new character, the index and the
                    // address of the string's slot.
                    int64_t c = sp[-1].i, i = sp[-2].i;
                    Value *slot = sp[-3].addr;
                    std::string_view s = strOf(*slot);
                    if (i < 1 || uint64_t(i) > s.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
                    // Split only after the bounds check, which also proves that the slot is not
                    // null.
                    StrObj *so = uniqueStr(m_budget, slot);
                    so->m_s[size_t(i - 1)] = char(c);
                    sp -= 3;
                    clearRange(sp, sp + 3);
                    break;
                }
                case Op::Fld: {
                    // The field number comes from the instruction and is not checked, so it must
                    // suit the record on the stack.
                    Value e = arrOf(sp[-1])->m_elems[argA(w)];
                    sp[-1] = std::move(e);
                    break;
                }
                case Op::FldA: {
                    // As in IdxA, the record is split first and the address then taken from the
                    // slot's current object.
                    ArrObj *a = uniqueArr(m_budget, sp[-1].addr);
                    sp[-1].addr = &a->m_elems[argA(w)];
                    sp[-1].r = Ref(a);
                    break;
                }
                // Adding as unsigned avoids signed overflow, which C++ leaves undefined, and the
                // cast wraps the result to 32 bits: 2147483647 + 1 gives -2147483648.
                QO_CASE(AddI) --sp; sp[-1].i = int32_t(uint32_t(sp[-1].i) + uint32_t(sp->i)); QO_NEXT;
                QO_CASE(SubI) --sp; sp[-1].i = int32_t(uint32_t(sp[-1].i) - uint32_t(sp->i)); QO_NEXT;
                case Op::MulI: --sp; sp[-1].i = int32_t(uint32_t(sp[-1].i) * uint32_t(sp->i)); break;
                case Op::AddL: --sp; sp[-1].i = int64_t(uint64_t(sp[-1].i) + uint64_t(sp->i)); break;
                case Op::SubL: --sp; sp[-1].i = int64_t(uint64_t(sp[-1].i) - uint64_t(sp->i)); break;
                case Op::MulL: --sp; sp[-1].i = int64_t(uint64_t(sp[-1].i) * uint64_t(sp->i)); break;
                case Op::DivL: case Op::ModL: {
                    --sp;
                    int64_t b = sp->i, a = sp[-1].i;
                    if (b == 0) raise(ErrorCode::DivisionByZero);
                    // INT64_MIN / -1 has no 64-bit result and can trap on common processors, so -1
                    // is handled apart. The quotient is a wrapping negation, which maps INT64_MIN
                    // to itself, and the remainder is 0.
                    if (b == -1) sp[-1].i = opOf(w) == Op::DivL ? int64_t(0 - uint64_t(a)) : 0;
                    else sp[-1].i = opOf(w) == Op::DivL ? a / b : a % b;
                    break;
                }
                case Op::NegL: sp[-1].i = int64_t(0 - uint64_t(sp[-1].i)); break;
                case Op::AddR: --sp; sp[-1].d += sp->d; break;
                case Op::SubR: --sp; sp[-1].d -= sp->d; break;
                case Op::MulR: --sp; sp[-1].d *= sp->d; break;
                case Op::DivR:
                    --sp;
                    // Both 0.0 and -0.0 compare equal to zero, so a real division raises instead
                    // of giving an infinity or NaN here.
                    if (sp->d == 0) raise(ErrorCode::DivisionByZero);
                    sp[-1].d /= sp->d;
                    break;
                case Op::NegR: sp[-1].d = -sp[-1].d; break;
                // These six ops bring a 64-bit payload back into its type's range by keeping the
                // low bits: 300 as Byte gives 44, 200 as ShortInt gives -56 and -1 as Cardinal
                // gives 4294967295.
                case Op::WrapI: sp[-1].i = int32_t(uint32_t(sp[-1].i)); break;
                case Op::WrapU: sp[-1].i = int64_t(uint32_t(sp[-1].i)); break;
                case Op::WrapB: sp[-1].i = int64_t(uint8_t(sp[-1].i)); break;
                case Op::WrapW: sp[-1].i = int64_t(uint16_t(sp[-1].i)); break;
                case Op::WrapSI: sp[-1].i = int8_t(uint8_t(sp[-1].i)); break;
                case Op::WrapSmI: sp[-1].i = int16_t(uint16_t(sp[-1].i)); break;
                case Op::BAnd: --sp; sp[-1].i &= sp->i; break;
                case Op::BOr: --sp; sp[-1].i |= sp->i; break;
                case Op::BXor: --sp; sp[-1].i ^= sp->i; break;
                case Op::BNot: sp[-1].i = ~sp[-1].i; break;
                // C++ leaves shifts by a negative count or by 64 and more undefined, so those
                // counts give 0.
                case Op::Shl: --sp; sp[-1].i = sp->i < 0 || sp->i >= 64 ? 0 : int64_t(uint64_t(sp[-1].i) << sp->i); break;
                // A logical shift: zeros come in from the left, so -1 shifted by 1 gives
                // 9223372036854775807.
                case Op::Shr: --sp; sp[-1].i = sp->i < 0 || sp->i >= 64 ? 0 : int64_t(uint64_t(sp[-1].i) >> sp->i); break;
                case Op::LNot: sp[-1].i = !sp[-1].i; break;
// The right operand is on top. The result is 0 or 1 in i, and for the real comparisons it
// overwrites the operand's double, as both share the payload.
#define QO_CMP(OPC, EXPR) QO_CASE(OPC) --sp; sp[-1].i = (EXPR); QO_NEXT;
                QO_CMP(EqI, sp[-1].i == sp->i) QO_CMP(NeI, sp[-1].i != sp->i) QO_CMP(LtI, sp[-1].i < sp->i)
                QO_CMP(LeI, sp[-1].i <= sp->i) QO_CMP(GtI, sp[-1].i > sp->i) QO_CMP(GeI, sp[-1].i >= sp->i)
                QO_CMP(EqR, sp[-1].d == sp->d) QO_CMP(NeR, sp[-1].d != sp->d) QO_CMP(LtR, sp[-1].d < sp->d)
                QO_CMP(LeR, sp[-1].d <= sp->d) QO_CMP(GtR, sp[-1].d > sp->d) QO_CMP(GeR, sp[-1].d >= sp->d)
#undef QO_CMP
#define QO_SCMP(OPC, REL) case Op::OPC: { int c = cmpStr(sp[-2], *(sp - 1)); --sp; sp->r.reset(); sp->i = 0; sp[-1].r.reset(); sp[-1].i = (c REL 0); break; }
                QO_SCMP(EqS, ==) QO_SCMP(NeS, !=) QO_SCMP(LtS, <) QO_SCMP(LeS, <=) QO_SCMP(GtS, >) QO_SCMP(GeS, >=)
#undef QO_SCMP
                case Op::EqP: case Op::NeP: {
                    // Compares identity, not contents. Two nil references are equal.
                    bool eq = sp[-2].r.get() == sp[-1].r.get();
                    --sp;
                    sp->r.reset();
                    sp->i = 0;
                    sp[-1].r.reset();
                    sp[-1].i = opOf(w) == Op::EqP ? eq : !eq;
                    break;
                }
                case Op::I2R: sp[-1].d = double(sp[-1].i); break;
                case Op::C2S: {
                    char c = char(sp[-1].i);
                    // A character of value 0 still makes a string of length 1, since only a string
                    // without any bytes is stored as null.
                    sp[-1] = makeStr(m_budget, std::string(1, c));
                    break;
                }
                case Op::Concat: {
                    --sp;
                    // The left operand is extended in place when only the stack holds it. If a
                    // variable shares it, appendTo builds a new string and the variable keeps its
                    // text.
                    appendTo(m_budget, &sp[-1], *sp);
                    sp->r.reset();
                    sp->i = 0;
                    break;
                }
                // Works on the variable's own slot without first pushing a copy, which would raise
                // the reference count and force a new string for every append.
                QO_CASE(AppendL) --sp; appendTo(m_budget, &base[argA(w)], *sp); sp->r.reset(); sp->i = 0; QO_NEXT;
                case Op::AppendG: --sp; appendTo(m_budget, &G[argA(w)], *sp); sp->r.reset(); sp->i = 0; break;
                case Op::SetNew: sp->r = Ref(new SetObj(&m_budget)); ++sp; break;
                // Changes the set in place and leaves it on the stack for the next element, so it
                // must be a set fresh from SetNew that nothing else shares.
                case Op::SetAdd: --sp; setOf(sp[-1])->add(sp->i); sp->i = 0; break;
                case Op::SetRange: {
                    // Clamped so that the loop visits only storable values: 250..300 adds 250 to
                    // 255. If the low end is above the high end, nothing is added.
                    int64_t lo = std::max<int64_t>(sp[-2].i, 0), hi = std::min<int64_t>(sp[-1].i, 255);
                    SetObj *s = setOf(sp[-3]);
                    for (int64_t v = lo; v <= hi; ++v) s->add(v);
                    sp -= 2;
                    clearRange(sp, sp + 2);
                    break;
                }
                case Op::In: {
                    SetObj *s = setOf(sp[-1]);
                    // A null set counts as empty, and has() answers false for values outside 0 to
                    // 255.
                    bool in = s && s->has(sp[-2].i);
                    --sp;
                    sp->r.reset();
                    sp[-1].i = in;
                    break;
                }
                case Op::SetUnion: case Op::SetDiff: case Op::SetInter: {
                    // The result is a new object because either operand may be shared with a
                    // variable.
                    auto *n = new SetObj(&m_budget);
                    Ref keep(n);
                    SetObj *a = setOf(sp[-2]), *b = setOf(sp[-1]);
                    for (int k = 0; k < 4; ++k) {
                        uint64_t x = a ? a->m_bits[k] : 0, y = b ? b->m_bits[k] : 0;
                        n->m_bits[k] = opOf(w) == Op::SetUnion ? (x | y) : opOf(w) == Op::SetDiff ? (x & ~y) : (x & y);
                    }
                    --sp;
                    sp->r.reset();
                    sp[-1].r = std::move(keep);
                    break;
                }
                case Op::SetEq: case Op::SetNe: case Op::SetLe: case Op::SetGe: {
                    SetObj *a = setOf(sp[-2]), *b = setOf(sp[-1]);
                    bool eq = true, le = true, ge = true;
                    for (int k = 0; k < 4; ++k) {
                        uint64_t x = a ? a->m_bits[k] : 0, y = b ? b->m_bits[k] : 0;
                        eq = eq && x == y;
                        // Subset test: nothing in x is missing from y. For [1] and [1, 2] the
                        // first words are 2 and 6, so le holds, while ge fails on the remaining
                        // bit 4.
                        le = le && (x & ~y) == 0;
                        ge = ge && (y & ~x) == 0;
                    }
                    Op o = opOf(w);
                    --sp;
                    sp->r.reset();
                    sp[-1].r.reset();
                    sp[-1].i = o == Op::SetEq ? eq : o == Op::SetNe ? !eq : o == Op::SetLe ? le : ge;
                    break;
                }
                case Op::Jmp: QO_LABEL(Jmp) {
                    const uint32_t *t = code + argA(w);
                    // pc is already past this word, so a jump to itself counts as backward too.
                    // Checking before pc moves places the error at the jump.
                    if (t < pc) checkTrap();
                    pc = t;
                    QO_NEXT;
                }
                case Op::JF: case Op::JT: QO_LABEL(JF) QO_LABEL(JT) {
                    --sp;
                    bool c = sp->i != 0;
                    sp->i = 0;
                    // One test serves both ops: JT jumps on true and JF on false.
                    if (c == (opOf(w) == Op::JT)) {
                        const uint32_t *t = code + argA(w);
                        if (t < pc) checkTrap();
                        pc = t;
                    }
                    QO_NEXT;
                }
                case Op::ForUp: case Op::ForDown: QO_LABEL(ForUp) QO_LABEL(ForDown) {
                    Value *ctr = &base[argA(w)];
                    // Read before the exit test, since otherwise the target word would be run as
                    // an instruction when the loop ends.
                    uint32_t target = *pc++;
                    // The limit sits in the slot after the counter. Testing for equality before
                    // the step means a limit at the very end of the range never overflows. From 1
                    // to 3 the op jumps back at 1 and 2 and falls through at 3. The code before
                    // the loop must skip it when the start is already past the limit.
                    if (ctr->i == ctr[1].i) break;
                    ctr->i += opOf(w) == Op::ForUp ? 1 : -1;
                    checkTrap();
                    pc = code + target;
                    QO_NEXT;
                }
                case Op::Call: QO_LABEL(Call) {
                    checkTrap();
                    int idx = int(argA(w));
                    const Proc *callee = &P.procs[size_t(idx)];
                    if (m_frames.size() == m_frames.capacity()) growFrames();
                    // The pushed arguments become the callee's first slots. With sp at slot 20 and
                    // two parameters the new frame starts at 18.
                    Value *nb = sp - callee->nparams;
                    // Slots and deepest operand use are checked together here, so single pushes
                    // need no check. Raising before the new frame is pushed places the error at
                    // the call.
                    if (nb + callee->nslots + callee->maxStack >= stackEnd) raise(ErrorCode::StackOverflow);
                    reach(nb, callee);
                    int link = -1;
                    // Routines below level 2 get no link.
                    if (callee->level >= 2) {
                        link = int(m_frames.size()) - 1;
                        // The link is the index of the frame in which the callee was declared. A
                        // level 1 routine calling its own level 2 routine takes no hop and links
                        // to itself. A level 2 routine calling a level 2 sibling hops once, to the
                        // frame both share.
                        for (int k = proc->level; k >= callee->level; --k) link = m_frames[size_t(link)].link;
                    }
                    m_frames.push_back(Frame{callee, idx, pc, nb, link});
                    proc = callee;
                    base = nb;
                    sp = nb + callee->nslots;
                    code = callee->code.data();
                    pc = code;
                    QO_NEXT;
                }
                case Op::CallP: {
                    // Only routines of the outermost level are referenced, so no static link.
                    checkTrap();
                    --sp;
                    int64_t target = sp->i;
                    sp->i = 0;
                    // Procedural values are the index plus one, so 3 calls procs[2], and nil,
                    // stored as 0, raises.
                    if (target <= 0 || uint64_t(target) > P.procs.size()) raise(ErrorCode::NilObject);
                    int idx = int(target - 1);
                    const Proc *callee = &P.procs[size_t(idx)];
                    if (m_frames.size() == m_frames.capacity()) growFrames();
                    Value *nb = sp - callee->nparams;
                    if (nb + callee->nslots + callee->maxStack >= stackEnd) raise(ErrorCode::StackOverflow);
                    reach(nb, callee);
                    m_frames.push_back(Frame{callee, idx, pc, nb, -1});
                    proc = callee;
                    base = nb;
                    sp = nb + callee->nslots;
                    code = callee->code.data();
                    pc = code;
                    break;
                }
                case Op::Ret: QO_LABEL(Ret) {
                    // Copied because the return address is still needed after the frame is popped.
                    Frame f = m_frames.back();
                    m_frames.pop_back();
                    Value *end = sp;
                    if (proc->isFunction) {
                        // The result slot follows the parameters. It is moved out before the range
                        // is cleared, and with no parameters it is base[0] itself.
                        Value r = std::move(base[proc->nparams]);
                        clearRange(base, end);
                        base[0] = std::move(r);
                        // The result replaces the arguments as a single operand of the caller.
                        sp = base + 1;
                    } else {
                        clearRange(base, end);
                        sp = base;
                    }
                    const Frame &caller = m_frames.back();
                    proc = caller.proc;
                    base = caller.base;
                    code = proc->code.data();
                    pc = f.retPc;
                    QO_NEXT;
                }
                case Op::CallB: QO_LABEL(CallB) {
                    {   // the result dies before the jump to the next op
                        const Native &nat = lib.native(int(argA(w)));
                        size_t n = nat.sig.params.size();
                        Value *args = sp - n;
                        Value result;
                        nat.fn(*this, args, result);
                        // sp still covers the arguments while the native runs, so if it throws,
                        // enterHandler is given an sp that includes them.
                        clearRange(args, sp);
                        sp = args;
                        if (nat.sig.result) *sp++ = std::move(result);
                    }
                    QO_NEXT;
                }
                case Op::CallH: QO_LABEL(CallH) {
                    {
                        size_t imp = argA(w);
                        size_t n = P.imports[imp].params.size();
                        Value *args = sp - n;
                        Value result;
                        callHost(imp, args, result);
                        clearRange(args, sp);
                        sp = args;
                        if (P.imports[imp].hasResult) *sp++ = std::move(result);
                    }
                    QO_NEXT;
                }
                case Op::Init: {
                    // The second word is the number of the default to build.
                    uint32_t init = *pc++;
                    base[argA(w)] = makeDefault(int(init));
                    break;
                }
                case Op::InitG: {
                    uint32_t init = *pc++;
                    G[argA(w)] = makeDefault(int(init));
                    break;
                }
                case Op::Try: case Op::TryF:
                    // Records the frame and the operand depth at this point, so that execution can
                    // resume here even when the error comes from a deeper call.
                    m_handlers.push_back(Handler{opOf(w) == Op::TryF, argA(w), m_frames.size() - 1, sp});
                    break;
                case Op::PopH:
                    // The finally block also runs when no error occurred. An empty Pending gives
                    // the EndFin at its end something to pop, and without an error it simply goes
                    // on.
                    if (m_handlers.back().finally) m_pending.push_back(Pending{});
                    m_handlers.pop_back();
                    break;
                case Op::EndFin: {
                    Pending p = std::move(m_pending.back());
                    m_pending.pop_back();
                    // An error held back during the finally block goes on its way to the next
                    // handler.
                    if (p.error) throw p.info;
                    break;
                }
                case Op::EndExc:
                    // Once the except block ends, a later ReRaise finds the error of the enclosing
                    // block, if there is one.
                    m_handled.pop_back();
                    break;
                case Op::Raise: {
                    --sp;
                    // Holding the object here keeps it alive until its message has been read.
                    Ref obj = std::move(sp->r);
                    sp->i = 0;
                    if (!obj) raise(ErrorCode::NilObject);
                    raise(ErrorCode::Exception, exceptionMessage(obj.get()));
                }
                case Op::ReRaise:
                    if (m_handled.empty()) raise(ErrorCode::InvalidOperation, "raise outside an except block");
                    // Throws a copy, as the original stays in m_handled. The innermost error being
                    // handled is the last entry.
                    throw RunError(m_handled.back());
                case Op::ArrConst: {
                    uint32_t a = argA(w);
                    // The low bit marks tagged items and the rest is the count. Operand 7 means
                    // three tagged items in six slots, and operand 6 three untagged items in
                    // three.
                    bool tagged = a & 1;
                    size_t count = a / 2;
                    size_t slots = tagged ? count * 2 : count;
                    auto *arr = new ArrObj(&m_budget, slots);
                    Ref keep(arr);
                    Value *first = sp - slots;
                    // References move from the stack into the array without touching their counts.
                    for (size_t k = 0; k < slots; ++k) arr->m_elems[k] = std::move(first[k]);
                    clearRange(first, sp);
                    sp = first;
                    sp->r = std::move(keep);
                    ++sp;
                    break;
                }
                case Op::Halt:
                    clearRange(base, sp);
                    m_frames.clear();
                    return;
// x is 16 bits wide at every use, so its top two bits index R.
#define QO_RX(x) (R[(x) >> kRegSlotBits] + ((x) & kRegMaxSlot))
// The constants are also reachable as an operand space, so an instruction must not name them as
// its destination.
#define QO_DST QO_RX(argA(w) & 0xFFFF)
// The second word holds x in its low half and y in its high half. Both are read before the
// destination is written, so it may be the same slot as either operand.
#define QO_XY uint32_t e = *pc++; const int64_t x = QO_RX(e & 0xFFFF)->i, y = QO_RX(e >> 16)->i
                // Copies the payload alone. That also carries a double, bit for bit, but never a
                // reference.
                QO_CASE(MovR) { uint32_t e = *pc++; QO_DST->i = QO_RX(e & 0xFFFF)->i; QO_NEXT; }
// Defines two ops for each expression: one stores into a register, and the one with the P prefix
// pushes the result on the operand stack.
#define QO_ARITH(NAME, EXPR) \
                QO_CASE(NAME##R) { QO_XY; QO_DST->i = (EXPR); QO_NEXT; } \
                QO_CASE(P##NAME##R) { QO_XY; sp->i = (EXPR); ++sp; QO_NEXT; }
// The int64_t(0) is never used; it only gives both branches of the conditional the same type, as
// raise does not return.
#define QO_DIV(EXPR) (y == 0 ? (raise(ErrorCode::DivisionByZero), int64_t(0)) : (EXPR))
                // In DivI the quotient is wrapped last: -2147483648 by -1 is 2147483648 in 64 bits
                // and comes back as -2147483648.
                QO_ARITH(AddI, int32_t(uint32_t(x) + uint32_t(y)))
                QO_ARITH(SubI, int32_t(uint32_t(x) - uint32_t(y)))
                QO_ARITH(MulI, int32_t(uint32_t(x) * uint32_t(y)))
                QO_ARITH(DivI, QO_DIV(int32_t(uint32_t(y == -1 ? int64_t(0 - uint64_t(x)) : quotient(x, y)))))
                QO_ARITH(AddL, int64_t(uint64_t(x) + uint64_t(y)))
                QO_ARITH(SubL, int64_t(uint64_t(x) - uint64_t(y)))
                QO_ARITH(MulL, int64_t(uint64_t(x) * uint64_t(y)))
                QO_ARITH(DivL, QO_DIV(y == -1 ? int64_t(0 - uint64_t(x)) : quotient(x, y)))
                QO_ARITH(ModL, QO_DIV(y == -1 ? 0 : remainder(x, y)))
#undef QO_DIV
#undef QO_ARITH
#define QO_JUMP(NAME, REL) \
                QO_CASE(NAME) { \
                    QO_XY; \
                    if (x REL y) { \
                        const uint32_t *t = code + argA(w); \
                        if (t < pc) checkTrap(); \
                        pc = t; \
                    } \
                    QO_NEXT; \
                }
                QO_JUMP(JEqR, ==) QO_JUMP(JNeR, !=) QO_JUMP(JLtR, <) QO_JUMP(JLeR, <=) QO_JUMP(JGtR, >) QO_JUMP(JGeR, >=)
#undef QO_JUMP
                case Op::IdxDR: QO_LABEL(IdxDR) {
                    uint32_t e = *pc++;
                    const ArrObj *a = arrOf(*QO_RX(e & 0xFFFF));
                    const int64_t i = QO_RX(e >> 16)->i;
                    if (!a || uint64_t(i) >= a->m_elems.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
                    // Reads only the payload, so this form suits elements that keep nothing in r.
                    QO_DST->i = a->m_elems[size_t(i)].i;
                    QO_NEXT;
                }
                case Op::IdxSR: QO_LABEL(IdxSR) {
                    uint32_t e = *pc++;
                    // The third word selects the bounds. It has to be read after the operand word,
                    // as both advance pc.
                    const ArrayInfo &ai = P.arrays[*pc++];
                    const int64_t at = QO_RX(e >> 16)->i, i = at - ai.low;
                    if (uint64_t(i) >= uint64_t(ai.count)) raise(ErrorCode::OutOfRange, std::to_string(at));
                    QO_DST->i = arrOf(*QO_RX(e & 0xFFFF))->m_elems[size_t(i)].i;
                    QO_NEXT;
                }
                case Op::StIdxDR: QO_LABEL(StIdxDR) {
                    uint32_t e = *pc++;
                    ArrObj *a = arrOf(*QO_RX(e & 0xFFFF));
                    const int64_t i = QO_RX(e >> 16)->i;
                    if (!a || uint64_t(i) >= a->m_elems.size()) raise(ErrorCode::OutOfRange, std::to_string(i));
                    // Here the register named by the instruction is the source. No copy is made,
                    // because dynamic arrays are shared.
                    a->m_elems[size_t(i)].i = QO_DST->i;
                    QO_NEXT;
                }
                case Op::StIdxSR: QO_LABEL(StIdxSR) {
                    uint32_t e = *pc++;
                    const ArrayInfo &ai = P.arrays[*pc++];
                    const int64_t at = QO_RX(e >> 16)->i, i = at - ai.low;
                    if (uint64_t(i) >= uint64_t(ai.count)) raise(ErrorCode::OutOfRange, std::to_string(at));
                    const int64_t v = QO_DST->i;
                    // Static arrays are values, so a shared one is split before the write and
                    // other holders keep the old element.
                    uniqueArr(m_budget, QO_RX(e & 0xFFFF))->m_elems[size_t(i)].i = v;
                    QO_NEXT;
                }
// The counter and its limit sit in two neighbouring slots, and the script's variable receives a
// copy of each new value. If var names another slot, assigning to the variable in the loop body
// does not change the number of rounds. Both extra words are skipped before the exit test.
#define QO_FOR(NAME, STEP) \
                QO_CASE(NAME) { \
                    Value *ctr = &base[argA(w)]; \
                    const uint32_t target = pc[0], var = pc[1] & 0xFFFF; \
                    pc += 2; \
                    if (ctr->i == ctr[1].i) QO_NEXT; \
                    ctr->i += STEP; \
                    QO_RX(var)->i = ctr->i; \
                    checkTrap(); \
                    pc = code + target; \
                    QO_NEXT; \
                }
                QO_FOR(ForUpR, 1) QO_FOR(ForDownR, -1)
#undef QO_FOR
#define QO_KDIV(NAME, EXPR) \
                QO_CASE(NAME) { \
                    uint32_t e = *pc++; \
                    const ConstDivisor &dv = P.divisors[e >> 16]; \
                    const int64_t x = QO_RX(e & 0xFFFF)->i; \
                    QO_DST->i = (EXPR); \
                    QO_NEXT; \
                }
                QO_KDIV(DivIKR, int32_t(uint32_t(dv.quotient(x))))
                QO_KDIV(DivLKR, dv.quotient(x))
                QO_KDIV(ModLKR, dv.remainder(x))
#undef QO_KDIV
#define QO_ACC(NAME, EXPR) \
                QO_CASE(NAME) { \
                    Value *d = QO_DST; \
                    const int64_t x = d->i, y = QO_RX(*pc & 0xFFFF)->i; \
                    ++pc; \
                    d->i = (EXPR); \
                    QO_NEXT; \
                }
                QO_ACC(AddToIR, int32_t(uint32_t(x) + uint32_t(y)))
                QO_ACC(SubFromIR, int32_t(uint32_t(x) - uint32_t(y)))
                QO_ACC(AddToLR, int64_t(uint64_t(x) + uint64_t(y)))
                QO_ACC(SubFromLR, int64_t(uint64_t(x) - uint64_t(y)))
#undef QO_ACC
#undef QO_XY
#undef QO_DST
#undef QO_RX
                case Op::Count_:
                    raise(ErrorCode::InvalidOperation, "bad instruction");
                }
            }
        } catch (ScriptError &e) {
            // The running frame is still the one that raised. lines has an entry for each code
            // word, and pc - code - 1 is the last word read.
            info = RunError{e.code, std::move(e.param), m_frames.back().procIndex,
                            m_frames.back().proc->lines[size_t(pc - code - 1)], e.kind};
        } catch (RunError &e) {
            // a re-raised error keeps the position where it was first raised
            info = std::move(e);
        } catch (const std::bad_alloc &) {
            // The budget allowed the request but the allocator did not. Scripts see the same error
            // as for passing their own limit.
            info = RunError{ErrorCode::OutOfMemory, {}, m_frames.back().procIndex,
                            m_frames.back().proc->lines[size_t(pc - code - 1)]};
        } catch (const std::length_error &) {
            // A standard container refused a size beyond its maximum, which is reported as running
            // out of memory too.
            info = RunError{ErrorCode::OutOfMemory, {}, m_frames.back().procIndex,
                            m_frames.back().proc->lines[size_t(pc - code - 1)]};
        }
        // The loop's state lives in locals whose address is never taken, so the compiler keeps
        // them in registers; the handler hands back where to go on.
        const Resume r = enterHandler(std::move(info), sp);
        sp = r.sp;
        // Read again from m_frames, because the handler may belong to an earlier frame than the
        // one that raised. With the old base its code would work on the wrong slots.
        const Frame &f = m_frames.back();
        proc = f.proc;
        base = f.base;
        code = proc->code.data();
        // The target is an offset into the code of the handler's routine, so code must be reloaded
        // first.
        pc = code + r.target;
    }
}

#undef QO_THREADED_OPS
#undef QO_CASE
#undef QO_NEXT
#undef QO_LABEL

} // namespace qo::script
