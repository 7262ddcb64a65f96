// SPDX-License-Identifier: GPL-3.0-or-later
// Parser: the routines the compiler knows by name (Length, High, SetLength, Inc, Ord, Exit...),
// turned into typed nodes, constants or calls of the library's helpers.
#include "scripting/engine/parser.h"

#include "scripting/engine/emitter.h"
#include "scripting/engine/type_rules.h"

#include <functional>

namespace qo::script {

// Matches the upper-case name against the built-in routines one by one, and the branch that
// matches parses its own parentheses and arguments. What comes back is a constant, a call of a
// library helper, or a small tree such as an assignment, so later stages see only ordinary nodes.
// The lambdas at the top are shared by the branches: hidden builds helper calls, varArg demands a
// variable, typeOrExpr takes a type name or a value. Code after a failed check relies on errorAt
// not returning. The caller must read handled, which is false only when no name matched.
NodeP Parser::intrinsic(const std::string &up, int line, int col, bool &handled)
{
    const BasicTypes &bt = basicTypes();
    const Library &lib = library();
    handled = true;
    auto open = [&]() { expect(Tok::LParen); };
    auto close = [&]() { expect(Tok::RParen); };
    // Builds a call of a library routine found by name; the node takes its type from that
    // routine's signature and keeps a pointer to the signature. Arguments are coerced to the
    // parameter types, except for var and array-of-const parameters: those get the node as parsed,
    // since a conversion around a variable would leave nothing to write back to.
    auto hidden = [&](const char *name, std::vector<NodeP> args) {
        int n = lib.findHidden(name);
        const Native &nat = lib.native(n);
        NodeP c = node(NK::Call, nat.sig.result);
        c->line = line;
        c->op = int(CallKind::Native);
        c->a = n;
        c->sig = &nat.sig;
        for (size_t k = 0; k < args.size(); ++k)
            c->kids.push_back(nat.sig.params[k].mode == ParamMode::Var || nat.sig.params[k].type->kind == TK::ArrayOfConst
                                  ? std::move(args[k])
                                  : coerce(std::move(args[k]), nat.sig.params[k].type));
        return c;
    };
    // A type name or an expression, for High, Low and SizeOf.
    auto typeOrExpr = [&](const Type *&t) -> NodeP {
        // The closing parenthesis must follow directly for the identifier to be tried as a type
        // name. In SizeOf(Byte(x)) the next token is an opening one, so the argument is parsed as
        // an expression. A null return tells the caller that there is a type but no value.
        if (m_tok.kind == Tok::Ident && peek2().kind == Tok::RParen) {
            Symbol *s = lookup(upper(m_tok.text));
            if (s && s->kind == SymKind::Type) { t = s->type; next(); return nullptr; }
        }
        NodeP e = expression();
        t = e->type;
        return e;
    };
    auto varArg = [&]() {
        NodeP e = expression();
        if (!isLValue(*e)) errorAt(e->line, e->col, "Variable required");
        return e;
    };
    // Rewrites Inc(v, n) as v := wrap(v + n), and Dec likewise with a minus; n is 1 when no step
    // is given. The result is an assignment node, so the call yields no value.
    auto incDec = [&](bool inc) {
        open();
        NodeP v = varArg();
        if (!v->type->isOrdinal()) errorAt(line, col, "Ordinal variable required");
        const bool stepGiven = accept(Tok::Comma);
        NodeP by = stepGiven ? expression() : constInt(1, &bt.tInteger, line);
        close();
        // A host "Procedure Inc(Var I : Integer)" is called for Inc(I) of its own type; Inc(I, N)
        // and Inc of another ordinal stay the built-in's, so declaring the host routine breaks no
        // script.
        if (Symbol *hs = lookup(up); !stepGiven && hs && hs->kind == SymKind::Host) {
            HostDecl &h = m_hosts[size_t(hs->host)];
            const bool oneVar = h.sig.params.size() == 1 && h.sig.params[0].mode == ParamMode::Var && !h.sig.result;
            if (oneVar && (sameType(v->type, h.sig.params[0].type) || v->type->kind == h.sig.params[0].type->kind)) {
                std::vector<NodeP> args;
                args.push_back(std::move(v));
                return call(h.sig, CallKind::Host, hostImport(h), line, std::move(args));
            }
        }
        // Same variable read and written: a copy of a plain designator.
        std::function<NodeP(const Node &)> clone = [&](const Node &n) {
            // The copy is made without node(), so it is added to the frame's node count here. Each
            // node owns its kids, so the whole tree has to be copied, not shared.
            ++m_frames.back().nodes;
            NodeP c = std::make_unique<Node>(n.k, n.line, n.type);
            c->op = n.op; c->i = n.i; c->d = n.d; c->s = n.s; c->a = n.a; c->b = n.b; c->c = n.c; c->sig = n.sig;
            for (auto &k : n.kids) c->kids.push_back(clone(*k));
            return c;
        };
        const Type *vt = v->type;
        NodeP readV = clone(*v);
        // Char, Enum and Boolean are no operands for plus and minus, so the read side is presented
        // as Integer. The Nop conversion changes only the type that binary sees; the variable
        // below it gets its own type back.
        readV->type = vt->kind == TK::Char || vt->kind == TK::Enum || vt->kind == TK::Boolean ? &bt.tInteger : vt;
        if (readV->type != vt) {
            NodeP cv = node(NK::Convert, &bt.tInteger);
            cv->op = int(Op::Nop);
            readV->type = vt;
            cv->kids.push_back(std::move(readV));
            readV = std::move(cv);
        }
        NodeP sum = binary(int(inc ? Tok::Plus : Tok::Minus), std::move(readV), std::move(by), line);
        NodeP a = node(NK::Assign, nullptr);
        a->line = line;
        Op w = wrapFor(vt);
        NodeP wrapped = node(NK::Convert, vt);
        // Narrows the sum to the variable's type before it is stored: a Byte holding 255 gives 256
        // after Inc, and WrapB makes that 0. Int64 needs no narrowing and keeps Nop.
        wrapped->op = int(w == Op::Nop && vt->kind != TK::Int64 ? Op::WrapI : w);
        wrapped->kids.push_back(std::move(sum));
        a->kids.push_back(std::move(v));
        a->kids.push_back(std::move(wrapped));
        return a;
    };

    if (up == "LENGTH" || up == "GETARRAYLENGTH") {
        open();
        NodeP e = expression();
        close();
        switch (e->type->kind) {
        // A NodeP can only be moved and an initializer list would copy it, so a lambda fills the
        // argument vector.
        case TK::String: return hidden("StrLen", [&] { std::vector<NodeP> v; v.push_back(std::move(e)); return v; }());
        case TK::Char: return constInt(1, &bt.tInteger, line);
        case TK::StaticArray: return constInt(e->type->count(), &bt.tInteger, line);
        case TK::DynArray: case TK::OpenArray: case TK::ArrayOfConst:
            return hidden("ArrLen", [&] { std::vector<NodeP> v; v.push_back(std::move(e)); return v; }());
        default: errorAt(line, col, "Type mismatch");
        }
    }
    if (up == "HIGH" || up == "LOW") {
        bool high = up == "HIGH";
        open();
        const Type *t = nullptr;
        NodeP e = typeOrExpr(t);
        close();
        if (t->kind == TK::StaticArray) return constInt(high ? t->high : t->low, &bt.tInteger, line);
        // The bound keeps the ordinal's own type, so High(Boolean) is a Boolean. Cardinal bounds
        // are typed Int64, like those of Int64 itself.
        if (t->isOrdinal()) return constInt(high ? t->high : t->low, t->kind == TK::Int64 || t->kind == TK::Cardinal ? &bt.tInt64 : t, line);
        // Needs a value: a bare dynamic array type has no length and ends in the type mismatch
        // below. High is the length minus 1, so an empty array gives -1 and a loop from Low to
        // High does not run.
        if ((t->kind == TK::DynArray || t->kind == TK::OpenArray) && e) {
            if (!high) return constInt(0, &bt.tInteger, line);
            std::vector<NodeP> v;
            v.push_back(std::move(e));
            return binary(int(Tok::Minus), hidden("ArrLen", std::move(v)), constInt(1, &bt.tInteger, line), line);
        }
        // Strings are indexed from 1, so High is the length itself, and 0 for an empty string.
        if (t->kind == TK::String && e) {
            if (!high) return constInt(1, &bt.tInteger, line);
            std::vector<NodeP> v;
            v.push_back(std::move(e));
            return hidden("StrLen", std::move(v));
        }
        errorAt(line, col, "Type mismatch");
    }
    if (up == "ABS") {
        open();
        NodeP e = expression();
        close();
        std::vector<NodeP> v;
        if (e->type->isInteger()) {
            // Cardinal goes with Int64 because its upper half does not fit in Integer.
            const Type *t = e->type->kind == TK::Int64 || e->type->kind == TK::Cardinal ? &bt.tInt64 : &bt.tInteger;
            v.push_back(std::move(e));
            NodeP c = hidden("AbsI", std::move(v));
            return coerce(std::move(c), t);
        }
        if (e->type->kind != TK::Double) errorAt(line, col, "Type mismatch");
        v.push_back(std::move(e));
        return hidden("AbsR", std::move(v));
    }
    if (up == "SIZEOF") {
        open();
        const Type *t = nullptr;
        // Only the type is wanted; a parsed expression is dropped and never evaluated. A record of
        // a Byte and an Integer gives 1 + 4 = 5, as sizeOfType adds no padding.
        typeOrExpr(t);
        close();
        return constInt(sizeOfType(t), &bt.tInteger, line);
    }
    if (up == "SETLENGTH" || up == "SETARRAYLENGTH") {
        open();
        NodeP v = varArg();
        expect(Tok::Comma);
        NodeP len = expression();
        close();
        std::vector<NodeP> args;
        NodeP st = node(NK::ExprStmt, nullptr);
        if (v->type->kind == TK::String) {
            args.push_back(std::move(v));
            args.push_back(std::move(len));
            st->kids.push_back(hidden("SetLengthStr", std::move(args)));
        } else if (v->type->kind == TK::DynArray) {
            // The helper is given the index of the element type's default builder, for elements
            // that need more than a zero. It must be fetched before v is moved into the arguments,
            // as v is null afterwards.
            int init = typeInit(v->type->elem);
            args.push_back(std::move(v));
            args.push_back(std::move(len));
            args.push_back(constInt(init, &bt.tInteger, line));
            st->kids.push_back(hidden("SetLengthArr", std::move(args)));
        } else {
            errorAt(line, col, "Type mismatch");
        }
        return st;
    }
    if (up == "INC" || up == "DEC") return incDec(up == "INC");
    if (up == "ORD") {
        open();
        NodeP e = expression();
        close();
        if (!e->type->isOrdinal()) errorAt(line, col, "Ordinal type required");
        const Type *t = e->type->kind == TK::Int64 || e->type->kind == TK::Cardinal ? &bt.tInt64 : &bt.tInteger;
        // A constant is retyped in place and so stays a constant; other values get a Nop
        // conversion, which changes the type and not the value.
        if (e->isConst()) { e->type = t; return e; }
        NodeP c = node(NK::Convert, t);
        c->op = int(Op::Nop);
        c->kids.push_back(std::move(e));
        return c;
    }
    if (up == "CHR") {
        open();
        NodeP e = expression();
        close();
        if (!e->type->isInteger()) errorAt(line, col, "Type mismatch");
        // A Char constant carries both its code and a one-character string, so both are set. The
        // code is cut to 8 bits, as WrapB does at run time: Chr(321) becomes 65, 'A'.
        if (e->isConst()) { e->i = uint8_t(e->i); e->type = &bt.tChar; e->s = std::string(1, char(e->i)); return e; }
        NodeP c = node(NK::Convert, &bt.tChar);
        c->op = int(Op::WrapB);
        c->kids.push_back(std::move(e));
        return c;
    }
    if (up == "SUCC" || up == "PRED") {
        open();
        NodeP e = expression();
        close();
        const Type *t = e->type;
        if (!t->isOrdinal()) errorAt(line, col, "Ordinal type required");
        // Widened to Int64 first, so the step itself does not wrap at 32 bits; the outer
        // conversion then narrows to the operand's type. Succ of the Integer 2147483647 reaches
        // 2147483648 and wraps to -2147483648, and Pred of a Byte 0 gives 255.
        NodeP asInt = node(NK::Convert, t->kind == TK::Int64 ? t : &bt.tInt64);
        asInt->op = int(Op::Nop);
        asInt->kids.push_back(std::move(e));
        NodeP sum = binary(int(up == "SUCC" ? Tok::Plus : Tok::Minus), std::move(asInt), constInt(1, &bt.tInteger, line), line);
        NodeP c = node(NK::Convert, t);
        c->op = int(wrapFor(t));
        c->kids.push_back(std::move(sum));
        return foldConstants(std::move(c));
    }
    if (up == "ASSIGNED") {
        open();
        NodeP e = expression();
        close();
        if (e->type->kind != TK::Class && e->type->kind != TK::DynArray && e->type->kind != TK::Nil &&
            e->type->kind != TK::Routine)
            errorAt(line, col, "Type mismatch");
        // Nil is 0 in this comparison. Procedural values fit the same test because routineAddress
        // stores the routine's index plus 1, so no routine is ever 0.
        return binary(int(Tok::Ne), std::move(e), constInt(0, &bt.tNil, line), line);
    }
    if (up == "EXIT") {
        NodeP ex = node(NK::Exit, nullptr);
        ex->line = line;
        // Exit(value) becomes a block that first assigns the value, coerced to the result type, to
        // the function's result slot and then exits. The order matters, since nothing after the
        // exit would run.
        if (accept(Tok::LParen)) {
            Frame &f = m_frames.back();
            if (!f.result) error("Exit with a value outside a function");
            NodeP a = node(NK::Assign, nullptr);
            NodeP target = node(NK::Var, f.result->type);
            target->a = f.result->slot;
            target->b = f.result->level;
            a->kids.push_back(std::move(target));
            a->kids.push_back(coerce(expression(), f.result->type));
            close();
            NodeP b = node(NK::Block, nullptr);
            b->kids.push_back(std::move(a));
            b->kids.push_back(std::move(ex));
            return b;
        }
        return ex;
    }
    if (up == "BREAK" || up == "CONTINUE") {
        // Checked while parsing, because the node made here records no loop to leave.
        if (m_loopDepth == 0) errorAt(line, col, up == "BREAK" ? "BREAK outside a loop" : "CONTINUE outside a loop");
        NodeP n = node(up == "BREAK" ? NK::Break : NK::Continue, nullptr);
        n->line = line;
        return n;
    }
    if (up == "INCLUDE" || up == "EXCLUDE") {
        open();
        NodeP v = varArg();
        expect(Tok::Comma);
        NodeP e = expression();
        close();
        if (v->type->kind != TK::Set) errorAt(line, col, "Type mismatch");
        // A deep copy as in incDec: the set variable is needed twice, as an operand and as the
        // target of the assignment.
        std::function<NodeP(const Node &)> clone = [&](const Node &n) {
            ++m_frames.back().nodes;
            NodeP c = std::make_unique<Node>(n.k, n.line, n.type);
            c->op = n.op; c->i = n.i; c->d = n.d; c->s = n.s; c->a = n.a; c->b = n.b; c->c = n.c; c->sig = n.sig;
            for (auto &k : n.kids) c->kids.push_back(clone(*k));
            return c;
        };
        NodeP set = node(NK::SetCons, v->type);
        set->kids.push_back(std::move(e));
        // Include(s, e) becomes s := s + [e] and Exclude s := s - [e], so adding a member already
        // present or removing an absent one leaves the set as it was. The copy has to be taken
        // before v is moved into the assignment.
        NodeP r = binary(int(up == "INCLUDE" ? Tok::Plus : Tok::Minus), clone(*v), std::move(set), line);
        NodeP a = node(NK::Assign, nullptr);
        a->line = line;
        a->kids.push_back(std::move(v));
        a->kids.push_back(std::move(r));
        return a;
    }
    // No token has been consumed at this point, so the caller can still parse the name as
    // something else.
    handled = false;
    return nullptr;
}

} // namespace qo::script
