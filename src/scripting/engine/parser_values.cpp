// SPDX-License-Identifier: GPL-3.0-or-later
// Parser: values the typed code reaches through the library or the VM's indirect call: Variant
// conversions and procedural values.
#include "scripting/engine/parser.h"

#include "scripting/engine/opcodes.h"

namespace qo::script {

NodeP Parser::libraryCall(const char *name, std::vector<NodeP> args, int line)
{
    const Library &lib = library();
    int n = lib.findHidden(name);
    const Native &nat = lib.native(n);
    NodeP c = node(NK::Call, nat.sig.result);
    c->line = line;
    c->op = int(CallKind::Native);
    c->a = n;
    c->sig = &nat.sig;
    for (size_t k = 0; k < args.size(); ++k) c->kids.push_back(coerce(std::move(args[k]), nat.sig.params[k].type));
    return c;
}

// Into or out of a Variant, by the library's conversions; the run fails with "Type mismatch" when
// a Variant's value does not convert.
NodeP Parser::variantConversion(NodeP e, const Type *to, const char *what)
{
    const BasicTypes &bt = basicTypes();
    const Type *from = e->type;
    int line = e->line;
    const char *helper = nullptr;
    if (to->kind == TK::Variant) {
        if (from->kind == TK::Boolean) helper = "VarFromBool";
        else if (from->isInteger() || from->kind == TK::Enum) helper = "VarFromInt";
        else if (from->kind == TK::Double) helper = "VarFromReal";
        else if (from->isStringLike()) helper = "VarFromStr";
        if (!helper) errorAt(e->line, e->col, what);
        if (from->kind == TK::Enum) e = retypeNode(std::move(e), &bt.tInteger);
        std::vector<NodeP> args;
        args.push_back(std::move(e));
        return libraryCall(helper, std::move(args), line);
    }
    const Type *via = nullptr;
    if (to->kind == TK::Boolean) { helper = "VarAsBool"; via = &bt.tBoolean; }
    else if (to->isInteger()) { helper = "VarAsInt"; via = &bt.tInt64; }
    else if (to->kind == TK::Double) { helper = "VarAsReal"; via = &bt.tDouble; }
    else if (to->kind == TK::String) { helper = "VarAsStr"; via = &bt.tString; }
    if (!helper) errorAt(e->line, e->col, what);
    std::vector<NodeP> args;
    args.push_back(std::move(e));
    NodeP c = libraryCall(helper, std::move(args), line);
    return via == to ? std::move(c) : coerce(std::move(c), to, what);
}

NodeP Parser::retypeNode(NodeP x, const Type *t)
{
    if (x->isConst()) { x->type = t; return x; }
    NodeP c = node(NK::Convert, t);
    c->op = int(Op::Nop);
    c->kids.push_back(std::move(x));
    return c;
}

// "@" Routine: a script routine of the outermost level, as a procedural value.
NodeP Parser::routineAddress(int line, int col)
{
    int nl = m_tok.line, nc = m_tok.col;
    std::string name = identifier();
    Symbol *s = lookup(upper(name));
    if (!s) errorAt(nl, nc, "Unknown identifier '" + name + "'");
    if (s->kind != SymKind::Routine) errorAt(nl, nc, "Script routine expected");
    if (s->routine->level > 1) errorAt(nl, nc, "A nested routine cannot be referenced");
    Type &t = m_types.emplace_back();
    t.kind = TK::Routine;
    t.sig = &s->routine->sig;
    NodeP n = constInt(s->routine->proc + 1, &t, line);
    n->col = col;
    return n;
}

// A call of the routine a procedural value holds; the value is evaluated after the arguments.
NodeP Parser::indirectCall(NodeP callee, int line)
{
    const Signature &sig = *callee->type->sig;
    NodeP c = call(sig, CallKind::Indirect, 0, line);
    c->kids.push_back(std::move(callee));
    return c;
}

} // namespace qo::script
