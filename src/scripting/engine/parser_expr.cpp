// SPDX-License-Identifier: GPL-3.0-or-later
// Parser: expressions, designators, calls, intrinsics and implicit conversions.
#include "scripting/engine/parser.h"

#include "scripting/engine/emitter.h"
#include "scripting/engine/type_rules.h"

#include <cmath>

namespace qo::script {

// Turns the token stream into typed expression trees by recursive descent. Control runs from
// expression down through simpleExpression and term to factor, which resolves names and hands them
// to designator, and selectors then wraps the result in index, field, member and call nodes. On
// the way back up, binary and sign choose the opcode from the operand types, while coerce inserts
// conversions, so types are settled as soon as a node is built. Nodes own their children and are
// moved from step to step; position and node count come from shared parser state, m_tok and
// m_frames.
NodeP Parser::node(NK k, const Type *t)
{
    if (!m_frames.empty()) ++m_frames.back().nodes;
    auto n = std::make_unique<Node>(k, m_tok.line, t);
    n->col = m_tok.col;
    return n;
}

// The line is passed in because the literal's token may already be consumed, in which case node()
// would have recorded the following token's line. The column is not corrected and stays that of
// the current token.
NodeP Parser::constInt(int64_t v, const Type *t, int line)
{
    NodeP n = node(NK::Const, t);
    n->i = v;
    n->line = line;
    return n;
}

NodeP Parser::constStr(std::string s, int line)
{
    // A one-character literal is typed Char but keeps both forms: its code in i and its text in s.
    // Thus 'A' gets i = 65 and s = "A", while an empty or longer literal is a String with i
    // unused.
    NodeP n = node(NK::Const, s.size() == 1 ? &basicTypes().tChar : &basicTypes().tString);
    // The cast through unsigned char keeps codes above 127 positive: byte 0xE9 becomes 233, not
    // -23.
    if (s.size() == 1) n->i = static_cast<unsigned char>(s[0]);
    n->s = std::move(s);
    n->line = line;
    return n;
}

bool Parser::isLValue(const Node &n) const
{
    // Decides what may be passed to a var parameter. A field or element is assignable when its
    // container is, or when the container is a dynamic or open array, whose elements live outside
    // the value that refers to them. So an element of a dynamic array returned by a function
    // qualifies, but a field of a returned record does not. String characters are excluded, and so
    // are properties, which are Call nodes.
    if (n.k == NK::Var) return true;
    if (n.k == NK::Field || (n.k == NK::Index && n.kids[0]->type->kind != TK::String))
        return isLValue(*n.kids[0]) || n.kids[0]->type->kind == TK::DynArray ||
               n.kids[0]->type->kind == TK::OpenArray;
    return false;
}

NodeP Parser::constExpr(const Type *&t)
{
    // The start position is saved first, since by the time the result can be judged m_tok has
    // moved past the whole expression. Operators between literals pass, provided folding has
    // reduced them to a Const node; t receives the constant's type.
    int line = m_tok.line, col = m_tok.col;
    NodeP e = expression();
    if (!e->isConst()) errorAt(line, col, "Constant expression expected");
    t = e->type;
    return e;
}

// Makes e a value of type to, inserting the conversion, or fails with "Type mismatch".
NodeP Parser::coerce(NodeP e, const Type *to, const char *what)
{
    const Type *from = e->type;
    // A null target means no type is demanded, and identical Type pointers need no work. Distinct
    // Type objects for equivalent types still go through the cases below.
    if (!to || from == to) return e;
    // Exactly one side being Variant needs a real conversion. When both are, this test is false
    // and the value goes on to the ordinary rules.
    if ((to->kind == TK::Variant) != (from->kind == TK::Variant)) return variantConversion(std::move(e), to, what);
    // Changes the static type without changing the value: a constant is relabelled in place, so it
    // stays usable as a constant, and other nodes get a Convert with Nop, which leaves the inner
    // node's own type intact.
    auto retype = [&](NodeP x, const Type *t) {
        if (x->isConst()) { x->type = t; return x; }
        NodeP c = node(NK::Convert, t);
        c->op = int(Op::Nop);
        c->kids.push_back(std::move(x));
        return c;
    };
    if (to->isInteger() && from->isInteger()) {
        // Widening costs nothing at run time. Only a target that may not hold the whole source
        // range needs the wrap operation below, which for a constant is applied immediately.
        if (fitsIn(from, to) || to->kind == TK::Int64) return retype(std::move(e), to);
        Op w = wrapFor(to);
        if (e->isConst()) { e->i = applyWrap(w, e->i); e->type = to; return e; }
        NodeP c = node(NK::Convert, to);
        c->op = int(w);
        c->kids.push_back(std::move(e));
        return c;
    }
    if (from->kind == to->kind && (to->kind == TK::Boolean || to->kind == TK::Char))
        return retype(std::move(e), to);
    // Enums match by their list of names, so two Type objects for the same declaration agree; an
    // enum without names is accepted against any other.
    if (to->kind == TK::Enum && from->kind == TK::Enum && (from == to || from->enumNames == to->enumNames || from->enumNames.empty() || to->enumNames.empty()))
        return retype(std::move(e), to);
    if (to->kind == TK::Double && from->isInteger()) {
        // The constant's value has to move from i to d, because a Double constant is read from d.
        // There is no rule here for the opposite direction, Double to integer.
        if (e->isConst()) { e->d = double(e->i); e->type = to; return e; }
        NodeP c = node(NK::Convert, to);
        c->op = int(Op::I2R);
        c->kids.push_back(std::move(e));
        return c;
    }
    if (to->kind == TK::String && from->kind == TK::Char) {
        // The text is rebuilt from the code in i, so the constant is valid as a String even if its
        // s was never filled.
        if (e->isConst()) { e->s = std::string(1, char(e->i)); e->type = to; return e; }
        NodeP c = node(NK::Convert, to);
        c->op = int(Op::C2S);
        c->kids.push_back(std::move(e));
        return c;
    }
    // Implicit class conversion goes only from descendant to ancestor, or from nil. The other
    // direction takes an explicit cast, handled in designator.
    if (to->kind == TK::Class && (from->kind == TK::Nil || (from->kind == TK::Class && from->cls->inherits(to->cls))))
        return retype(std::move(e), to);
    if ((to->kind == TK::DynArray || to->kind == TK::Routine) && from->kind == TK::Nil) return retype(std::move(e), to);
    // An open array parameter accepts the three array kinds, but the elements must already have
    // the same type: the array is passed as it is, with no conversion per element.
    if (to->kind == TK::OpenArray && (from->kind == TK::DynArray || from->kind == TK::StaticArray || from->kind == TK::OpenArray) &&
        sameType(from->elem, to->elem))
        return retype(std::move(e), to);
    // A bracketed list is parsed as a set before its destination is known, and is rebuilt here
    // once an array is wanted. For array of const, c is 1 and the elements keep their own types,
    // so [1, 'a', 2.5] is accepted; otherwise each element is coerced to the element type.
    if (e->k == NK::SetCons && (to->kind == TK::ArrayOfConst || to->kind == TK::OpenArray || to->kind == TK::DynArray)) {
        NodeP a = node(NK::ArrConst, to);
        a->line = e->line;
        a->c = to->kind == TK::ArrayOfConst ? 1 : 0;
        for (auto &k : e->kids) {
            // A range such as 1..5 has meaning only in a set, so it cannot become array elements.
            if (k->k == NK::Range) errorAt(e->line, e->col, what);
            a->kids.push_back(a->c ? std::move(k) : coerce(std::move(k), to->elem, what));
        }
        return a;
    }
    if (to->kind == TK::Set && from->kind == TK::Set) {
        // The empty literal [] has no element type and therefore fits every set. Integer element
        // types are interchangeable, since a set literal takes its type from whichever element
        // comes first.
        if (!from->elem || !to->elem || from->elem->kind == to->elem->kind ||
            (from->elem->isInteger() && to->elem->isInteger()))
            return retype(std::move(e), to);
    }
    if (sameType(from, to)) return retype(std::move(e), to);
    // No value is returned after this call, so coerce, like other functions here, relies on
    // errorAt not returning.
    errorAt(e->line, e->col, what);
}

// expression = simpleExpression [ ( "=" | "<>" | "<" | "<=" | ">" | ">=" | "in" ) simpleExpression ]
NodeP Parser::expression()
{
    // One comparison at most is consumed per level. In a = b and c = d the and binds first, giving
    // a = (b and c), and the second = is left for the caller. enter and leave must stay paired
    // around the recursion.
    enter();
    NodeP l = simpleExpression();
    Tok t = m_tok.kind;
    if (t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Le || t == Tok::Gt || t == Tok::Ge || t == Tok::In) {
        int line = m_tok.line;
        next();
        NodeP r = simpleExpression();
        l = binary(int(t), std::move(l), std::move(r), line);
    }
    leave();
    return l;
}

// A leading sign on a term (or, as the dialect allows, on a factor after an operator: 3 * -2).
NodeP Parser::sign(NodeP t, bool neg)
{
    if (t->type->kind == TK::Variant) {
        // A plus sign leaves a Variant untouched; minus becomes the subtraction 0 - v, so the
        // library's Variant arithmetic decides the outcome from the run-time type.
        if (!neg) return t;
        int line = t->line;
        return binary(int(Tok::Minus), constInt(0, &basicTypes().tInteger, line), std::move(t), line);
    }
    if (!t->type->isNumeric()) errorAt(t->line, t->col, "Type mismatch");
    if (!neg) return t;
    if (t->isConst()) {
        if (t->type->kind == TK::Double) {
            t->d = -t->d;
        } else {
            // Negating as unsigned avoids signed overflow, which C++ leaves undefined.
            t->i = int64_t(0 - uint64_t(t->i));
            const BasicTypes &bt = basicTypes();
            // The type is chosen again after negation. The literal 2147483648 is typed Cardinal by
            // factor, but -2147483648 fits 32 bits and becomes Integer; -3000000000 does not and
            // becomes Int64.
            t->type = (t->i >= INT32_MIN && t->i <= INT32_MAX) ? &bt.tInteger : &bt.tInt64;
        }
        return t;
    }
    // Integer takes part in the choice of result type so that a negated unsigned operand is not
    // simply given its own type back.
    const Type *rt = t->type->kind == TK::Double ? t->type : intResult(t->type, &basicTypes().tInteger);
    NodeP u = node(NK::Unary, rt);
    u->op = int(rt->kind == TK::Double ? Op::NegR : Op::NegL);
    // For Unary and Binary nodes, c carries the operation that brings the result back into the
    // range of its type.
    u->c = int(wrapFor(rt));
    u->kids.push_back(coerce(std::move(t), rt));
    return u;
}

// simpleExpression = [ "+" | "-" ] term { ( "+" | "-" | "or" | "xor" ) term }
NodeP Parser::simpleExpression()
{
    NodeP l;
    if (m_tok.kind == Tok::Minus || m_tok.kind == Tok::Plus) {
        bool neg = m_tok.kind == Tok::Minus;
        next();
        // The sign covers the whole first term and nothing after it: -a * b + c is (-(a * b)) + c,
        // and -5 mod 3 is -(5 mod 3).
        l = sign(term(), neg);
    } else {
        l = term();
    }
    // A chain of operators builds a left-deep tree that later passes walk recursively, so its
    // length is bounded too, though far more loosely than nesting: it costs no parser recursion.
    int chain = 0;
    while (m_tok.kind == Tok::Plus || m_tok.kind == Tok::Minus || m_tok.kind == Tok::Or || m_tok.kind == Tok::Xor) {
        // Operator and line are copied before next() overwrites m_tok; the line is the one the
        // Binary node reports.
        Tok t = m_tok.kind;
        int ln = m_tok.line;
        next();
        extendChain();
        ++chain;
        NodeP r = term();
        // The tree so far becomes the left operand, which makes operators of equal rank group to
        // the left: a - b - c is (a - b) - c.
        l = binary(int(t), std::move(l), std::move(r), ln);
    }
    // Gives back this loop's share of the common counter. While the loop runs, chains inside its
    // operands add to the same count.
    m_chain -= chain;
    return l;
}

// term = factor { ( "*" | "/" | "div" | "mod" | "and" | "shl" | "shr" ) factor }
NodeP Parser::term()
{
    // Same loop as simpleExpression one level tighter. The operands are factors, so a sign after
    // an operator, as in 3 * -2, is picked up by factor and applies to that operand alone.
    NodeP l = factor();
    int chain = 0;
    while (m_tok.kind == Tok::Star || m_tok.kind == Tok::Slash || m_tok.kind == Tok::Div || m_tok.kind == Tok::Mod ||
           m_tok.kind == Tok::And || m_tok.kind == Tok::Shl || m_tok.kind == Tok::Shr) {
        Tok t = m_tok.kind;
        int ln = m_tok.line;
        next();
        extendChain();
        ++chain;
        NodeP r = factor();
        l = binary(int(t), std::move(l), std::move(r), ln);
    }
    m_chain -= chain;
    return l;
}

// factor = number | string | "nil" | "(" expression ")" | "not" factor | "[" set "]" | designator
NodeP Parser::factor()
{
    enter();
    const BasicTypes &bt = basicTypes();
    int line = m_tok.line, col = m_tok.col;
    NodeP n;
    switch (m_tok.kind) {
    case Tok::Int: {
        // The token's value is unsigned, so it must be checked against INT64_MAX before the cast
        // below could turn it negative.
        if (m_tok.overflow || m_tok.ival > uint64_t(INT64_MAX)) error("Integer constant too large");
        int64_t v = int64_t(m_tok.ival);
        // A literal takes the first type that holds it: 2147483647 is Integer, 2147483648 to
        // 4294967295 are Cardinal, larger values Int64.
        const Type *t = v <= INT32_MAX ? &bt.tInteger : v <= int64_t(UINT32_MAX) ? &bt.tCardinal : &bt.tInt64;
        n = constInt(v, t, line);
        next();
        break;
    }
    case Tok::Real:
        n = node(NK::Const, &bt.tDouble);
        n->d = m_tok.rval;
        next();
        break;
    case Tok::Str:
        n = constStr(m_tok.text, line);
        next();
        n = selectors(std::move(n));
        break;
    case Tok::Nil:
        n = constInt(0, &bt.tNil, line);
        next();
        break;
    case Tok::LParen:
        next();
        n = expression();
        expect(Tok::RParen);
        // Selectors may follow a parenthesised expression, a string literal or an intrinsic result
        // just as they follow a name.
        n = selectors(std::move(n));
        break;
    case Tok::Minus: case Tok::Plus: {
        bool neg = m_tok.kind == Tok::Minus;
        next();
        n = sign(factor(), neg);
        break;
    }
    case Tok::Not: {
        next();
        // not takes a single factor, so not a = b means (not a) = b.
        NodeP f = factor();
        if (f->type->kind == TK::Boolean) {
            if (f->isConst()) { f->i = !f->i; n = std::move(f); break; }
            n = node(NK::Unary, f->type);
            n->op = int(Op::LNot);
        } else if (f->type->isInteger()) {
            const Type *rt = intResult(f->type, f->type);
            // The complement is computed on 64 bits and then wrapped to the result type, the same
            // wrap that the node built below carries in c for run time.
            if (f->isConst()) { f->i = applyWrap(wrapFor(rt), ~f->i); f->type = rt; n = std::move(f); break; }
            n = node(NK::Unary, rt);
            n->op = int(Op::BNot);
            n->c = int(wrapFor(rt));
            f = coerce(std::move(f), rt);
        } else {
            errorAt(line, col, "Type mismatch");
        }
        // Reached only for a non-constant operand; the folded cases leave the switch with f itself
        // as the result.
        n->kids.push_back(std::move(f));
        break;
    }
    case Tok::LBrack:
        next();
        n = setConstructor(nullptr);
        break;
    case Tok::At:
        next();
        n = routineAddress(line, col);
        break;
    case Tok::Caret: error("Pointers are not supported");
    case Tok::Ident: {
        if (!m_with.empty()) {
            // Members of open with blocks are tried before lookup, so they hide variables and
            // routines of the same name. A null result means no member matched and the ordinary
            // search goes on.
            if ((n = withMember(line, col))) {
                if (n->k == NK::Call && !n->type) errorAt(line, col, "Expression expected");
                break;
            }
        }
        std::string name = m_tok.text;
        std::string up = upper(name);
        Symbol *s = lookup(up);
        // Intrinsics are considered only if the name is undeclared or belongs to a native, or to a
        // host routine that shares it. A script's own variable, constant, type or routine
        // therefore hides an intrinsic of the same name.
        if (!s || s->kind == SymKind::Native || hostSharesIntrinsic(*s, up)) {
            next();
            bool handled = false;
            n = intrinsic(up, line, col, handled);
            if (handled) {
                // Intrinsics that yield no value, and the control-flow ones, are valid as
                // statements but not inside an expression.
                if (!n->type || n->k == NK::Exit || n->k == NK::Break || n->k == NK::Continue)
                    errorAt(line, col, "Expression expected");
                n = selectors(std::move(n));
                break;
            }
            // Past this check s is not null, which designator depends on. The identifier itself
            // has been consumed on both paths.
            if (!s) errorAt(line, col, "Unknown identifier '" + name + "'");
        } else {
            next();
        }
        n = designator(s, line, col);
        // A routine without a result leaves its Call node with a null type, which no operator
        // could use.
        if (n->k == NK::Call && !n->type) errorAt(line, col, "Expression expected");
        break;
    }
    case Tok::Eof: error("Unexpected end of file");
    default:
        error("Expression expected but " + std::string(tokName(m_tok.kind)) + " found");
    }
    leave();
    return n;
}

// set = [ element { "," element } ] "]" ; element = expression [ ".." expression ]
NodeP Parser::setConstructor(const Type *)
{
    // Called with the opening bracket already consumed. The first element fixes the set's element
    // type; later plain elements keep their own types, because coerce may still turn the list into
    // an array of const, where mixed types are allowed.
    NodeP n = node(NK::SetCons, nullptr);
    const Type *elem = nullptr;
    if (m_tok.kind != Tok::RBrack) {
        do {
            NodeP e = expression();
            if (accept(Tok::DotDot)) {
                NodeP hi = expression();
                if (!e->type->isOrdinal() || !hi->type->isOrdinal()) error("Ordinal type required");
                NodeP r = node(NK::Range, e->type);
                if (!elem) elem = e->type;
                r->kids.push_back(std::move(e));
                // The upper bound is brought to the set's element type, so in [1, 2..x] the bound
                // x is coerced to the type of 1.
                r->kids.push_back(coerce(std::move(hi), elem));
                n->kids.push_back(std::move(r));
            } else {
                if (!elem) elem = e->type;
                n->kids.push_back(std::move(e));
            }
        } while (accept(Tok::Comma));
    }
    expect(Tok::RBrack);
    // The literal's type is created on the spot and the node keeps a bare pointer to it, so
    // entries of m_types must not move or die while nodes refer to them. For [] the element type
    // stays null, which coerce accepts against every set.
    Type &t = m_types.emplace_back();
    t.kind = TK::Set;
    t.elem = elem;
    t.low = 0; t.high = 255;
    n->type = &t;
    return n;
}

// True when evaluating n can be observed: it calls a routine, or it can raise (an index, a division).
bool Parser::evaluationVisible(const Node &n)
{
    switch (n.k) {
    case NK::Const: case NK::Var: return false;
    case NK::Field: case NK::Convert: case NK::Unary: case NK::Binary: case NK::AndThen: case NK::OrElse:
        // Integer division and modulo raise on a zero divisor, so they count as visible even when
        // both operands are plain variables.
        if (n.k == NK::Binary && (Op(n.op) == Op::DivL || Op(n.op) == Op::ModL)) return true;
        for (auto &k : n.kids)
            if (evaluationVisible(*k)) return true;
        return false;
    // Kinds not listed count as visible. That is the cautious answer: binary then evaluates both
    // operands, so a new node kind is never skipped by accident.
    default: return true;
    }
}

NodeP Parser::binary(int opTok, NodeP l, NodeP r, int line)
{
    const BasicTypes &bt = basicTypes();
    Tok t = Tok(opTok);
    // The types are read before l and r are moved into new nodes; the pointers remain usable
    // afterwards because nodes do not own their types.
    const Type *a = l->type, *b = r->type;
    auto make = [&](NK k, const Type *rt, Op op, Op wrap, NodeP x, NodeP y) {
        NodeP n = node(k, rt);
        n->line = line;
        n->op = int(op);
        n->c = int(wrap);
        n->kids.push_back(std::move(x));
        n->kids.push_back(std::move(y));
        // Folding happens at construction, so operands arrive already reduced: in 2 * 3 + 1 the
        // addition receives the constant 6. This is what lets constExpr accept such expressions.
        return foldConstants(std::move(n));
    };
    // Saved now because l may have been moved away by the time an error is reported.
    int mline = l->line, mcol = l->col;
    auto mismatch = [&]() -> NodeP { errorAt(mline, mcol, "Type mismatch"); };

    if (t == Tok::In) {
        if (!a->isOrdinal() || b->kind != TK::Set) return mismatch();
        // Built without make, so a membership test is not folded here even if its operands are
        // constant.
        NodeP n = node(NK::Binary, &bt.tBoolean);
        n->line = line;
        n->op = int(Op::In);
        n->kids.push_back(std::move(l));
        n->kids.push_back(std::move(r));
        return n;
    }
    bool cmp = t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Le || t == Tok::Gt || t == Tok::Ge;
    if (a->kind == TK::Variant || b->kind == TK::Variant) {
        // The order of the codes is the library's (VarArith, VarCompare).
        int code = cmp ? (t == Tok::Eq ? 0 : t == Tok::Ne ? 1 : t == Tok::Lt ? 2 : t == Tok::Le ? 3 : t == Tok::Gt ? 4 : 5)
                 : t == Tok::Plus ? 0 : t == Tok::Minus ? 1 : t == Tok::Star ? 2 : t == Tok::Slash ? 3 : t == Tok::Div ? 4
                 : t == Tok::Mod ? 5 : t == Tok::And ? 6 : t == Tok::Or ? 7 : t == Tok::Xor ? 8 : -1;
        if (code < 0) return mismatch();
        std::vector<NodeP> args;
        args.push_back(coerce(std::move(l), &bt.tVariant));
        args.push_back(coerce(std::move(r), &bt.tVariant));
        args.push_back(constInt(code, &bt.tInteger, line));
        return libraryCall(cmp ? "VarCompare" : "VarArith", std::move(args), line);
    }
    if (cmp) {
        // k is an offset into a run of six opcodes, so the EqI, EqR and EqS families must each
        // stay contiguous in the order =, <>, <, <=, >, >=. For example, >= on doubles is EqR + 5.
        int k = t == Tok::Eq ? 0 : t == Tok::Ne ? 1 : t == Tok::Lt ? 2 : t == Tok::Le ? 3 : t == Tok::Gt ? 4 : 5;
        if (a->isNumeric() && b->isNumeric()) {
            if (a->kind == TK::Double || b->kind == TK::Double)
                return make(NK::Binary, &bt.tBoolean, Op(int(Op::EqR) + k), Op::Nop,
                            coerce(std::move(l), &bt.tDouble), coerce(std::move(r), &bt.tDouble));
            // Integers of different types are compared without conversion, as widening to Int64 is
            // a Nop in coerce anyway.
            return make(NK::Binary, &bt.tBoolean, Op(int(Op::EqI) + k), Op::Nop, std::move(l), std::move(r));
        }
        // Tested ahead of the string case so that two characters compare by code, without being
        // converted to strings.
        if (a->kind == TK::Char && b->kind == TK::Char)
            return make(NK::Binary, &bt.tBoolean, Op(int(Op::EqI) + k), Op::Nop, std::move(l), std::move(r));
        if (a->isStringLike() && b->isStringLike())
            return make(NK::Binary, &bt.tBoolean, Op(int(Op::EqS) + k), Op::Nop,
                        coerce(std::move(l), &bt.tString), coerce(std::move(r), &bt.tString));
        if ((a->kind == TK::Boolean && b->kind == TK::Boolean) || (a->kind == TK::Enum && b->kind == TK::Enum))
            return make(NK::Binary, &bt.tBoolean, Op(int(Op::EqI) + k), Op::Nop, std::move(l), std::move(r));
        bool procA = a->kind == TK::Routine || a->kind == TK::Nil, procB = b->kind == TK::Routine || b->kind == TK::Nil;
        // Routine values allow only = and <>, against another routine or nil. Two nils fail the
        // middle test and fall to the reference comparison below.
        if (procA && procB && (a->kind == TK::Routine || b->kind == TK::Routine) && k <= 1)
            return make(NK::Binary, &bt.tBoolean, k == 0 ? Op::EqI : Op::NeI, Op::Nop, std::move(l), std::move(r));
        bool refA = a->kind == TK::Class || a->kind == TK::Nil || a->kind == TK::DynArray;
        bool refB = b->kind == TK::Class || b->kind == TK::Nil || b->kind == TK::DynArray;
        if (refA && refB && k <= 1)
            return make(NK::Binary, &bt.tBoolean, k == 0 ? Op::EqP : Op::NeP, Op::Nop, std::move(l), std::move(r));
        if (a->kind == TK::Set && b->kind == TK::Set) {
            // For sets, <= and >= test inclusion; < and > have no opcode, leave Nop and are
            // reported as a mismatch.
            Op op = k == 0 ? Op::SetEq : k == 1 ? Op::SetNe : k == 3 ? Op::SetLe : k == 5 ? Op::SetGe : Op::Nop;
            if (op == Op::Nop) return mismatch();
            return make(NK::Binary, &bt.tBoolean, op, Op::Nop, std::move(l), std::move(r));
        }
        return mismatch();
    }
    if (t == Tok::And || t == Tok::Or || t == Tok::Xor) {
        if (a->kind == TK::Boolean && b->kind == TK::Boolean) {
            if (t == Tok::Xor) return make(NK::Binary, &bt.tBoolean, Op::BXor, Op::Nop, std::move(l), std::move(r));
            if (l->isConst() && r->isConst())
                return constInt(t == Tok::And ? (l->i && r->i) : (l->i || r->i), &bt.tBoolean, line);
            // Both operands are always evaluated; jumping past the right one is kept only where that
            // cannot be told apart (it calls nothing and cannot fail), as it saves work in conditions.
            if (!evaluationVisible(*r))
                return make(t == Tok::And ? NK::AndThen : NK::OrElse, &bt.tBoolean, Op::Nop, Op::Nop, std::move(l), std::move(r));
            // In (i > 0) and (x div i > 2) the division makes the right side visible, so both
            // sides run and the division still raises when i is 0. Only r is examined, since the
            // left operand is evaluated in either form.
            return make(NK::Binary, &bt.tBoolean, t == Tok::And ? Op::BAnd : Op::BOr, Op::Nop, std::move(l), std::move(r));
        }
        if (a->isInteger() && b->isInteger()) {
            const Type *rt = intResult(a, b);
            return make(NK::Binary, rt, t == Tok::And ? Op::BAnd : t == Tok::Or ? Op::BOr : Op::BXor, wrapFor(rt),
                        coerce(std::move(l), rt), coerce(std::move(r), rt));
        }
        return mismatch();
    }
    if (t == Tok::Shl || t == Tok::Shr) {
        if (!a->isInteger() || !b->isInteger()) return mismatch();
        // The result type depends on the left operand alone; the shift count neither widens it nor
        // is converted.
        const Type *rt = intResult(a, a);
        return make(NK::Binary, rt, t == Tok::Shl ? Op::Shl : Op::Shr, wrapFor(rt), coerce(std::move(l), rt), std::move(r));
    }
    if (t == Tok::Plus && a->isStringLike() && b->isStringLike())
        return make(NK::Binary, &bt.tString, Op::Concat, Op::Nop, coerce(std::move(l), &bt.tString),
                    coerce(std::move(r), &bt.tString));
    // The result takes the left operand's type, and the right operand is coerced to it.
    if (a->kind == TK::Set && b->kind == TK::Set && (t == Tok::Plus || t == Tok::Minus || t == Tok::Star))
        return make(NK::Binary, a, t == Tok::Plus ? Op::SetUnion : t == Tok::Minus ? Op::SetDiff : Op::SetInter,
                    Op::Nop, std::move(l), coerce(std::move(r), a));
    if (!a->isNumeric() || !b->isNumeric()) return mismatch();
    if (a->kind == TK::Double || b->kind == TK::Double) {
        if (t == Tok::Div || t == Tok::Mod) return mismatch();
        // With div and mod refused above and the logical and shift operators handled earlier, the
        // last alternative can only be "/".
        Op op = t == Tok::Plus ? Op::AddR : t == Tok::Minus ? Op::SubR : t == Tok::Star ? Op::MulR : Op::DivR;
        return make(NK::Binary, &bt.tDouble, op, Op::Nop, coerce(std::move(l), &bt.tDouble), coerce(std::move(r), &bt.tDouble));
    }
    const Type *rt = intResult(a, b);
    bool i32 = rt->kind == TK::Integer;
    Op op, wrap = wrapFor(rt);
    switch (t) {
    case Tok::Plus: op = i32 ? Op::AddI : Op::AddL; break;
    case Tok::Minus: op = i32 ? Op::SubI : Op::SubL; break;
    case Tok::Star: op = i32 ? Op::MulI : Op::MulL; break;
    case Tok::Div: case Tok::Slash: op = Op::DivL; break; // "/" between integers truncates as div does
    // A remainder is smaller in magnitude than its divisor, so it already fits the result type and
    // needs no wrap.
    case Tok::Mod: op = Op::ModL; wrap = Op::Nop; break;
    default: return mismatch();
    }
    // AddI, SubI and MulI work in 32 bits themselves. Division uses the 64-bit opcode and keeps
    // its wrap, because -2147483648 div -1 gives 2147483648, one more than Integer can hold.
    if (i32 && op != Op::DivL) wrap = Op::Nop;
    return make(NK::Binary, rt, op, wrap, coerce(std::move(l), rt), coerce(std::move(r), rt));
}

NodeP Parser::designator(Symbol *s, int line, int col)
{
    // Expects the name to be consumed already, so m_tok is the token after it. The column is
    // stored because arguments reports a missing parameter at the routine's name, after the list
    // has been read.
    m_callCol = col;
    NodeP n;
    switch (s->kind) {
    case SymKind::Const: {
        n = node(NK::Const, s->type);
        n->line = line;
        n->i = s->cval.i;
        n->d = s->cval.d;
        n->s = s->cval.s;
        // Restores the pairing that constStr sets up for Char constants: code in i and the same
        // character in s.
        if (s->type->kind == TK::Char && n->s.empty()) n->s = std::string(1, char(n->i));
        return selectors(std::move(n));
    }
    case SymKind::Var:
        n = node(NK::Var, s->type);
        n->line = line;
        // A variable is addressed by slot and nesting level; c tells whether the slot belongs to a
        // by-reference parameter.
        n->a = s->slot;
        n->b = s->level;
        n->c = s->byRef ? 1 : 0;
        return selectors(std::move(n));
    case SymKind::Routine:
        return selectors(call(s->routine->sig, CallKind::Script, s->routine->proc, line));
    case SymKind::Native:
        return selectors(call(library().native(s->native).sig, CallKind::Native, s->native, line));
    case SymKind::Host: {
        // h must be a reference, not a copy: hostImport records the import index in it, and the
        // Call node keeps the address of its signature.
        HostDecl &h = m_hosts[size_t(s->host)];
        return selectors(call(h.sig, CallKind::Host, hostImport(h), line));
    }
    case SymKind::Type: {
        const Type *t = s->type;
        if (t->kind == TK::Class && accept(Tok::Dot)) {
            int ml = m_tok.line, mc = m_tok.col;
            std::string m = identifier();
            const MethodDef *md = t->cls->findMethod(upper(m));
            // On a class name only constructors can be reached, since there is no object to pass
            // to an ordinary method.
            if (!md || !md->ctor) errorAt(ml, mc, "Unknown identifier '" + m + "'");
            const Native &nat = library().native(md->native);
            if (nat.files) m_prog->usesFiles = true;
            return selectors(call(nat.sig, CallKind::Native, md->native, line));
        }
        if (accept(Tok::LParen)) { // type cast
            NodeP e = expression();
            expect(Tok::RParen);
            if (t->isOrdinal() && e->type->isOrdinal()) {
                Op w = wrapFor(t);
                if (e->isConst()) { e->i = applyWrap(w, e->i); e->type = t; return selectors(std::move(e)); }
                NodeP c = node(NK::Convert, t);
                // The wrap is needed only if the source range may exceed the target; otherwise the
                // cast changes just the static type.
                c->op = int(fitsIn(e->type, t) ? Op::Nop : w);
                c->kids.push_back(std::move(e));
                return selectors(std::move(c));
            }
            // Changes only the static class and does not look at ancestry, which is how a
            // descendant's members are reached through an ancestor reference.
            if (t->kind == TK::Class && e->type->kind == TK::Class) {
                NodeP c = node(NK::Convert, t);
                c->op = int(Op::Nop);
                c->kids.push_back(std::move(e));
                return selectors(std::move(c));
            }
            // Remaining casts obey the implicit rules, so a cast to a string type accepts a Char
            // but an unrelated type is a mismatch.
            return selectors(coerce(std::move(e), t));
        }
        errorAt(line, col, "Expression expected but type '" + s->name + "' found");
    }
    }
    errorAt(line, col, "Unknown identifier '" + s->name + "'");
}

NodeP Parser::selectors(NodeP base)
{
    for (;;) {
        const Type *t = base->type;
        // A call to a procedure has no type, so nothing can be selected from it; callers that need
        // a value test for this.
        if (!t) return base;
        // A routine value is called only if a parenthesis follows; without one the value itself is
        // the result, as needed for assigning or comparing it.
        if (t->kind == TK::Routine && m_tok.kind == Tok::LParen) {
            int line = base->line;
            base = indirectCall(std::move(base), line);
            continue;
        }
        if (m_tok.kind == Tok::LBrack) {
            if (t->kind == TK::Class) {
                // obj[i] on a class is shorthand for its default property. The node is a getter
                // call marked "prop" with the setter's index in i, the same shape methodOrProperty
                // builds, so both spellings can be treated alike.
                const PropDef *p = t->cls->defaultProp();
                if (!p) error("Class has no default property");
                next();
                NodeP idx = coerce(expression(), p->index);
                expect(Tok::RBrack);
                NodeP c = node(NK::Call, p->type);
                c->op = int(CallKind::Native);
                c->a = p->getter;
                c->sig = &library().native(p->getter).sig;
                c->s = "prop";
                c->i = p->setter;
                c->kids.push_back(std::move(base));
                c->kids.push_back(std::move(idx));
                base = std::move(c);
                continue;
            }
            next();
            do {
                // The type is read again on each round because base has become the element: a[i,
                // j] builds the same tree as a[i][j].
                t = base->type;
                int line = m_tok.line;
                NodeP idx = expression();
                NodeP n;
                if (t->kind == TK::String) {
                    n = node(NK::Index, &basicTypes().tChar);
                    n->kids.push_back(std::move(base));
                    n->kids.push_back(coerce(std::move(idx), &basicTypes().tInteger));
                } else if (t->kind == TK::StaticArray) {
                    if (!idx->type->isOrdinal()) errorAt(idx->line, idx->col, "Type mismatch");
                    n = node(NK::Index, t->elem);
                    // Bounds are shared through a table in the program and the node stores the
                    // entry's position. Two arrays declared 1..10 both use the entry with low 1
                    // and count 10, whatever their elements are.
                    ArrayInfo ai{t->low, t->count()};
                    int found = -1;
                    for (size_t k = 0; k < m_prog->arrays.size(); ++k)
                        if (m_prog->arrays[k].low == ai.low && m_prog->arrays[k].count == ai.count) { found = int(k); break; }
                    if (found < 0) { found = int(m_prog->arrays.size()); m_prog->arrays.push_back(ai); }
                    n->a = found;
                    // Checked before the conversion, while the bounds are at hand: a constant
                    // index 11 into 1..10 stops the parse.
                    if (idx->isConst() && (idx->i < t->low || idx->i > t->high)) errorAt(idx->line, idx->col, "Constant index out of range");
                    n->kids.push_back(std::move(base));
                    n->kids.push_back(coerce(std::move(idx), &basicTypes().tInt64));
                } else if (t->kind == TK::DynArray || t->kind == TK::OpenArray) {
                    n = node(NK::Index, t->elem);
                    n->kids.push_back(std::move(base));
                    n->kids.push_back(coerce(std::move(idx), &basicTypes().tInt64));
                } else {
                    errorAt(line, 0, "Array type required");
                }
                base = std::move(n);
            } while (accept(Tok::Comma));
            expect(Tok::RBrack);
            continue;
        }
        if (m_tok.kind == Tok::Dot) {
            if (t->kind == TK::Record) {
                next();
                int line = m_tok.line, col = m_tok.col;
                std::string f = identifier();
                std::string up = upper(f);
                int found = -1;
                for (size_t k = 0; k < t->fields.size(); ++k)
                    if (t->fields[k].upper == up) found = int(k);
                if (found < 0) errorAt(line, col, "Unknown identifier '" + f + "'");
                NodeP n = node(NK::Field, t->fields[size_t(found)].type);
                // Fields are addressed by their position in the record type, so the order of
                // t->fields is part of what the node means.
                n->a = found;
                n->kids.push_back(std::move(base));
                base = std::move(n);
                continue;
            }
            if (t->kind == TK::Class) {
                next();
                base = methodOrProperty(std::move(base), t->cls, m_tok.line);
                continue;
            }
        }
        // Anything else belongs to the caller, including a dot after a value that is neither
        // record nor class.
        return base;
    }
}

NodeP Parser::methodOrProperty(NodeP obj, const ClassInfo *cls, int line)
{
    // Entered with the dot consumed and the member name as current token. Methods are searched
    // before properties, so a method wins if both share a name.
    int col = m_tok.col;
    std::string name = identifier();
    std::string up = upper(name);
    if (const MethodDef *m = cls->findMethod(up)) {
        const Native &nat = library().native(m->native);
        if (nat.files) {
            // In the Room profile a method that touches files is reported exactly like a name that
            // does not exist.
            if (m_profile == Profile::Room) errorAt(line, col, "Unknown identifier '" + name + "'");
            m_prog->usesFiles = true;
        }
        std::vector<NodeP> pre;
        // The object becomes the first actual parameter. A constructor reached through an instance
        // takes none, so obj is discarded and never evaluated.
        if (!m->ctor) pre.push_back(std::move(obj));
        return call(nat.sig, CallKind::Native, m->native, line, std::move(pre));
    }
    if (const PropDef *p = cls->findProp(up)) {
        NodeP c = node(NK::Call, p->type);
        c->op = int(CallKind::Native);
        c->a = p->getter;
        c->sig = &library().native(p->getter).sig;
        c->s = "prop";
        c->i = p->setter;
        c->kids.push_back(std::move(obj));
        // An indexed property cannot be used without its bracket; the index becomes the getter's
        // second argument.
        if (p->index) {
            expect(Tok::LBrack);
            c->kids.push_back(coerce(expression(), p->index));
            expect(Tok::RBrack);
        }
        return c;
    }
    errorAt(line, col, "Unknown identifier '" + name + "'");
}

int Parser::hostImport(HostDecl &h)
{
    // A host routine enters the import table the first time it is used, and later calls reuse the
    // stored index. Declared but unused routines are therefore not imported.
    if (h.import < 0) {
        Import imp;
        imp.name = h.sig.name;
        for (auto &p : h.sig.params) {
            imp.params.push_back(p.type->kind);
            imp.byRef.push_back(p.mode == ParamMode::Var);
        }
        imp.hasResult = h.sig.result != nullptr;
        // Void stands in as the result kind for a routine without a result, alongside hasResult
        // being false.
        imp.result = h.sig.result ? h.sig.result->kind : TK::Void;
        h.import = int(m_prog->imports.size());
        m_prog->imports.push_back(std::move(imp));
    }
    return h.import;
}

bool Parser::hostSharesIntrinsic(const Symbol &s, const std::string &up)
{
    // For these two names the intrinsic gets the first try even though the host declares them; the
    // host routine is called only if intrinsic does not handle the call. The comparison expects an
    // upper-case name.
    return s.kind == SymKind::Host && (up == "INC" || up == "DEC");
}

NodeP Parser::call(const Signature &sig, CallKind kind, int index, int line, std::vector<NodeP> pre)
{
    NodeP c = node(NK::Call, sig.result);
    c->line = line;
    c->op = int(kind);
    c->a = index;
    // The node keeps the signature's address, so the signature must outlive the tree. Callers pass
    // ones held by the library, a symbol or a host declaration, not temporaries.
    c->sig = &sig;
    // Operands in pre fill the leading parameters, and the written arguments are matched from
    // there on: with an object in pre, the first one is checked against params[1].
    size_t first = pre.size();
    for (auto &p : pre) c->kids.push_back(std::move(p));
    for (auto &a : arguments(sig, first, line)) c->kids.push_back(std::move(a));
    if (kind == CallKind::Native && library().native(index).files) m_prog->usesFiles = true;
    return c;
}

// arguments = [ "(" [ expression { "," expression } ] ")" ]
std::vector<NodeP> Parser::arguments(const Signature &sig, size_t firstParam, int line)
{
    std::vector<NodeP> args;
    // Requires firstParam not to exceed the parameter count, as the unsigned subtraction would
    // wrap to a huge number.
    size_t want = sig.params.size() - firstParam;
    // The parentheses are optional, so f and f() are the same call; both fail below if parameters
    // are expected.
    if (accept(Tok::LParen)) {
        if (m_tok.kind != Tok::RParen) {
            do {
                size_t k = firstParam + args.size();
                if (k >= sig.params.size()) error("Too many actual parameters");
                const Param &p = sig.params[k];
                NodeP e = expression();
                if (p.mode == ParamMode::Var) {
                    if (!isLValue(*e)) errorAt(e->line, e->col, "Variable required");
                    // A var argument is never converted: a conversion would produce a new value,
                    // and the callee needs the variable itself. Only types that are the same, or
                    // ordinals of one kind, are let through.
                    if (!sameType(e->type, p.type) &&
                        !(e->type->isOrdinal() && p.type->isOrdinal() && e->type->kind == p.type->kind))
                        errorAt(e->line, e->col, "Type mismatch");
                    args.push_back(std::move(e));
                } else {
                    args.push_back(coerce(std::move(e), p.type));
                }
            } while (accept(Tok::Comma));
        }
        expect(Tok::RParen);
    }
    // Surplus arguments were stopped inside the loop, so only a shortage is left to detect.
    // Parameters have no defaults here.
    if (args.size() < want) errorAt(line, m_callCol, "Not enough actual parameters");
    return args;
}

} // namespace qo::script
