// SPDX-License-Identifier: GPL-3.0-or-later
// Emitter: turns one routine's typed tree into bytecode. Conditions compile to jump lists patched
// when their target is known; constant subtrees are folded before they reach it.
#pragma once

#include "scripting/engine/ast.h"
#include "scripting/engine/opcodes.h"
#include "scripting/engine/program.h"

#include <unordered_map>
#include <vector>

namespace qo::script {

// Folds a Binary or Convert node whose operands are constants; returns the node otherwise.
// Throws CompileError on a constant division by zero.
NodeP foldConstants(NodeP n);

class Emitter
{
public:
    Emitter(Program &prog, Proc &proc, int level, int resultSlot, int nslots);
    void initLocal(int slot, int init, int line);
    void body(const Node &block);
    int slotCount() const { return m_nslots; }

private:
    using JumpList = std::vector<size_t>;

    // A protected region a jump may leave: the try part (needs PopH), an except block (EndExc),
    // or the try part of a try..finally (PopH, then the finally statements inline, then EndFin).
    struct Region
    {
        enum Kind { TryBody, ExceptBody, FinallyBody } kind;
        const Node *finallyBlock = nullptr;
    };
    struct Loop
    {
        JumpList breaks, continues;
        size_t regionDepth;
    };

    size_t emit(Op op, uint32_t a = 0);
    size_t emit2(Op op, uint32_t b, uint32_t c);
    void word(uint32_t w);
    size_t here() const { return m_proc.code.size(); }
    void patch(const JumpList &list, size_t target);
    void patchHere(const JumpList &list) { patch(list, here()); }
    void jumpTo(Op op, size_t target);

    void stmt(const Node &n);
    void expr(const Node &n);
    void addr(const Node &n);
    void store(const Node &var);
    void varOp(const Node &var, Op local, Op viaRef, Op global, Op up, Op upRef);
    void condFalse(const Node &n, JumpList &out);
    void condTrue(const Node &n, JumpList &out);
    void call(const Node &n);
    void constant(const Node &n);
    void leaveRegions(size_t downTo);
    int temp();

    // Register forms (emitter_registers.cpp): scalar work that calls nothing is done on slots in
    // place. Each returns false, emitting nothing, where the general stack form is needed.
    bool regVar(const Node &n, uint32_t &out) const;
    bool regArray(const Node &n, uint32_t &out) const;
    bool regLeaf(const Node &n, uint32_t &out);
    bool registerable(const Node &n, int depth) const;
    uint32_t regSource(const Node &n);
    uint32_t regTemp();
    void regInto(const Node &n, uint32_t dst);
    bool regAssign(const Node &lhs, const Node &rhs);
    bool regPush(const Node &n);
    bool regJump(const Node &n, bool when, JumpList &out);
    bool regFor(const Node &n);
    void regWords(Op op, uint32_t a, uint32_t operands);

    Program &m_prog;
    Proc &m_proc;
    int m_level;
    int m_resultSlot;
    int m_nslots;
    int m_line = 0;
    std::vector<Region> m_regions;
    std::vector<Loop> m_loops;
    JumpList m_exits;
    std::unordered_map<std::string, int> m_strConsts;
    std::unordered_map<int64_t, int> m_intConsts; // register operands of integer constants
    std::unordered_map<int64_t, int> m_divisors;  // entries of the program's divisor table
    std::vector<int> m_regTemps;  // frame slots holding one statement's intermediate scalars
    size_t m_regTempsUsed = 0;    // of those, taken by the statement being emitted
    std::vector<size_t> m_labelAt;       // code offset of each label, kNoLabel until emitted
    std::vector<JumpList> m_labelJumps;  // gotos waiting for their label
    static constexpr size_t kNoLabel = ~size_t(0);
};

} // namespace qo::script
