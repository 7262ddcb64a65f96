// SPDX-License-Identifier: GPL-3.0-or-later
// Typed syntax tree of one routine body: built by the parser with every symbol resolved and every
// conversion explicit, emitted to bytecode and dropped when the body ends.
#pragma once

#include "scripting/engine/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qo::script {

enum class NK : uint8_t {
    // expressions
    Const,    // i / d / s by type
    Var,      // a variable: global slot, or local slot at level, possibly by reference
    Index,    // kids[0][kids[1]]: static (a = array info), dynamic or string (by base type)
    Field,    // kids[0].field a
    Call,     // op = CallKind, a = index, kids = arguments; sig gives parameter modes
    Unary,    // op = Op
    Binary,   // op = Op, kids[0] kids[1]
    AndThen,  // Boolean short-circuit and
    OrElse,   // Boolean short-circuit or
    Convert,  // op = Op (I2R, C2S, Wrap*), or Nop for a retyping
    SetCons,  // kids: elements, Range nodes for a..b
    Range,
    ArrConst, // kids: values; tag per kid from its type
    // statements
    Assign,   // kids[0] := kids[1]
    Append,   // kids[0] (string variable) gets kids[1..] appended
    SSet,     // kids[0] string designator, kids[1] index, kids[2] char
    ExprStmt,
    Block,
    If,       // kids: cond, then, [else]
    While,    // cond, body
    Repeat,   // body (Block), cond
    For,      // a = 1 up / 0 down; kids: var, from, to, body; b = temp slot
    Case,     // kids[0] selector; then arms (CaseArm), last kid may be Else (Block); b = temp slot
    CaseArm,  // kids: labels (Const or Range) then the statement last
    TryExcept,// kids: body, handler (Block); a = 1 when an on-clause binds, b = its var slot
    TryFinally,
    Raise,    // kids: [exception object]; none re-raises
    Exit, Break, Continue,
    BindAddr, // slot a at level b := address of the designator kids[0] (a with on a record)
    Label,    // a = label index in its routine; kids[0] the statement it marks
    Goto,     // a = label index; b = protected regions the label lies in (those beyond are left)
    Empty,
};

enum class CallKind : uint8_t { Script, Native, Host, Indirect }; // Indirect: the last kid is the procedural value

struct Signature;

struct Node
{
    NK k;
    int line = 0;
    int col = 1;
    const Type *type = nullptr;
    int op = 0;
    int64_t i = 0;
    double d = 0;
    std::string s;
    // Var: a = slot, b = level (-1 global), c = 1 by reference
    int a = 0, b = 0, c = 0;
    const Signature *sig = nullptr;
    std::vector<std::unique_ptr<Node>> kids;

    Node(NK kind, int ln, const Type *t = nullptr) : k(kind), line(ln), type(t) {}
    bool isConst() const { return k == NK::Const; }
};
using NodeP = std::unique_ptr<Node>;

} // namespace qo::script
