// SPDX-License-Identifier: GPL-3.0-or-later
// Parser: program structure, declarations and statements (expressions are in parser_expr.cpp).
#include "scripting/engine/parser.h"

#include "scripting/engine/emitter.h"

#include <algorithm>

namespace qo::script {

// Turns script source into a Program: tokens are pulled one at a time, names are resolved as they
// are read, statements become node trees, and emitBody hands a finished body to an Emitter.
// parseProgram drives the sequence. m_tok is the current token; a statement method starts with it
// on its own first token and returns with it on the first token it did not consume. m_scopes,
// m_frames, m_with and m_context act as stacks shared by these methods, so what a construct pushes
// it must pop again before returning. The first error throws a CompileError, which ends the parse
// without recovery.
Parser::Parser(std::string_view src, Profile profile, std::vector<HostDecl> &hosts,
               std::unordered_map<std::string, int> &hostIndex, std::deque<Type> &types,
               std::deque<Signature> &sigs)
    : m_lex(src), m_profile(profile), m_hosts(hosts), m_hostIndex(hostIndex), m_types(types),
      m_sigs(sigs)
{
}

// Takes the token buffered by peek2 if there is one, otherwise asks the lexer. A Bad token carries
// its message in its text and is reported here, once it is current, so the error gets that token's
// own position.
void Parser::next()
{
    if (m_hasAhead) {
        m_tok = std::move(m_ahead);
        m_hasAhead = false;
    } else {
        m_tok = m_lex.next();
    }
    if (m_tok.kind == Tok::Bad) error(m_tok.text);
}

// Buffers one token beyond m_tok and leaves m_tok alone, so repeated calls return the same token.
// A Bad token seen here is not reported until next() makes it current.
const Token &Parser::peek2()
{
    if (!m_hasAhead) {
        m_ahead = m_lex.next();
        m_hasAhead = true;
    }
    return m_ahead;
}

bool Parser::accept(Tok t)
{
    if (m_tok.kind != t) return false;
    next();
    return true;
}

// Consumes a required token or throws. End of input gets its own message, and a found identifier
// is quoted with its spelling while other tokens are shown by their kind.
void Parser::expect(Tok t)
{
    if (m_tok.kind == t) { next(); return; }
    if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
    std::string found = m_tok.kind == Tok::Ident ? "'" + m_tok.text + "'" : tokName(m_tok.kind);
    error(std::string(tokName(t)) + " expected but " + found + " found");
}

void Parser::error(const std::string &text) const { errorAt(m_tok.line, m_tok.col, text); }

// Does not return: callers rely on the throw and carry on without a check after it. Columns below
// 1 are raised to 1.
void Parser::errorAt(int line, int col, const std::string &text) const
{
    throw CompileError{line, col < 1 ? 1 : col, text};
}

std::string Parser::identifier()
{
    if (m_tok.kind != Tok::Ident) {
        if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
        error("Identifier expected");
    }
    std::string s = m_tok.text;
    next();
    return s;
}

Symbol *Parser::declare(const std::string &name, SymKind kind, int line, int col)
{
    auto &scope = m_scopes.back();
    std::string up = upper(name);
    // Looks in the innermost scope alone, so a local may hide a global or a library name, while
    // two names differing in case, such as Foo and FOO, clash within one scope.
    if (scope.count(up)) errorAt(line, col, "Duplicate identifier '" + name + "'");
    Symbol &s = m_symbols.emplace_back();
    s.kind = kind;
    s.name = name;
    // Scopes hold plain pointers into m_symbols, so that container must keep its elements at fixed
    // addresses as it grows.
    scope[up] = &s;
    return &s;
}

// Builds a Symbol for a library name on first use and caches it, so later lookups give the same
// pointer. The order decides which meaning wins: host import, then native routine, then type, then
// constant. A name found nowhere is cached as null too.
Symbol *Parser::librarySymbol(const std::string &up)
{
    auto it = m_libCache.find(up);
    if (it != m_libCache.end()) return it->second;
    const Library &lib = library();
    Symbol *s = nullptr;
    auto hit = m_hostIndex.find(up);
    if (hit != m_hostIndex.end()) {
        s = &m_symbols.emplace_back();
        s->kind = SymKind::Host;
        s->host = hit->second;
        s->name = m_hosts[size_t(hit->second)].sig.name;
    } else if (int n = lib.findNative(up); n >= 0) {
        // In the Room profile a routine marked as using files is treated as if it did not exist,
        // and the same goes for classes below. The caller then sees null, just as for an unknown
        // name.
        if (m_profile == Profile::Room && lib.native(n).files) return nullptr;
        s = &m_symbols.emplace_back();
        s->kind = SymKind::Native;
        s->native = n;
        s->name = lib.native(n).sig.name;
    } else if (const Type *t = lib.findType(up)) {
        if (m_profile == Profile::Room && t->cls && t->cls->files) return nullptr;
        s = &m_symbols.emplace_back();
        s->kind = SymKind::Type;
        s->type = t;
        s->name = t->name;
    } else if (const LibConst *c = lib.findConst(up)) {
        s = &m_symbols.emplace_back();
        s->kind = SymKind::Const;
        s->type = c->type;
        // The kind tells which of the two copied payloads counts: d for a Double constant, i for
        // the other types.
        s->cval.kind = c->type->kind == TK::Double ? Constant::Kind::Real : Constant::Kind::Int;
        s->cval.i = c->i;
        s->cval.d = c->d;
        s->name = up;
    }
    m_libCache[up] = s;
    return s;
}

// Searches from the innermost scope outwards and then the library, so script declarations hide
// library names. The name must already be upper case; null means it is unknown.
Symbol *Parser::lookup(const std::string &up)
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        auto f = it->find(up);
        if (f != it->end()) return f->second;
    }
    return librarySymbol(up);
}

// Reserves n consecutive slots in the current frame and returns the first. With nslots at 4, a
// call for 2 returns 4 and leaves 6.
int Parser::allocSlot(int n)
{
    Frame &f = m_frames.back();
    int s = f.nslots;
    f.nslots += n;
    // Keeps slot numbers within the 16-bit slot field C of an instruction, which ends at 65535.
    if (f.nslots > 60000) error("Too many local variables");
    return s;
}

// Index of the default builder for a static array or record, -1 for a type whose default is zero.
int Parser::typeInit(const Type *t)
{
    if (!t->isValueAggregate()) return -1;
    TypeInit ti;
    if (t->kind == TK::StaticArray) {
        ti.count = t->count();
        // Nested types are added to inits first, so an entry refers to lower indexes. With an
        // empty table, an array of 3 records of two Integers gives the record index 0 with field
        // entries -1 and -1, and the array index 1 with count 3 and elemInit 0.
        ti.elemInit = typeInit(t->elem);
    } else {
        ti.record = true;
        ti.count = int64_t(t->fields.size());
        for (const Field &f : t->fields) ti.fieldInits.push_back(typeInit(f.type));
    }
    m_prog->inits.push_back(std::move(ti));
    return int(m_prog->inits.size()) - 1;
}

// program = [ "program" ident ";" ] [ "uses" ident { "," ident } ";" ] declarations
//           "begin" statements "end" "."
std::shared_ptr<Program> Parser::parseProgram(const std::function<bool(const std::string &)> &usesUnit)
{
    m_prog = std::make_shared<Program>();
    m_prog->profile = m_profile;
    // The main block is procedure 0, created before any declaration is parsed; emitBody fills it
    // in at the end.
    m_prog->procs.emplace_back();
    m_prog->procs[0].name = "main";
    m_scopes.emplace_back(); // globals
    m_frames.push_back(Frame{});
    next();
    if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
    if (accept(Tok::Program)) {
        identifier();
        expect(Tok::Semi);
    }
    if (accept(Tok::Uses)) {
        do {
            int line = m_tok.line, col = m_tok.col;
            std::string name = identifier();
            std::string up = upper(name);
            // SYSTEM is accepted without asking the callback; for other units usesUnit decides
            // whether the name is known.
            if (up != "SYSTEM" && !usesUnit(up)) errorAt(line, col, "Unknown unit '" + name + "'");
        } while (accept(Tok::Comma));
        expect(Tok::Semi);
    }
    declarations(true);
    if (m_tok.kind != Tok::Begin) {
        if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
        error("'BEGIN' expected but " + (m_tok.kind == Tok::Ident ? "'" + m_tok.text + "'" : std::string(tokName(m_tok.kind))) + " found");
    }
    NodeP body = compound();
    if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
    expect(Tok::Dot);
    emitBody(std::move(body), 0);
    // Checked once the main block is done, because a forward routine may be defined anywhere in
    // the declarations. The error points at the forward declaration rather than at a call.
    for (RoutineInfo &r : m_routines)
        if (!r.defined) errorAt(r.line, r.col, "Unsatisfied forward declaration '" + r.sig.name + "'");
    return m_prog;
}

// Finishes one routine: settles its gotos, prepends pending initialisers, emits the code and fills
// in the Proc. It works on the innermost frame, so it must run while that routine's frame is still
// on m_frames.
void Parser::emitBody(NodeP body, int procIndex)
{
    Frame &f = m_frames.back();
    // Must come before emission, as it writes into the goto nodes how many protected regions stay
    // active at the target.
    resolveGotos(f);
    Proc &p = m_prog->procs[size_t(procIndex)];
    if (!m_pendingInits.empty()) {
        NodeP block = node(NK::Block, nullptr);
        // Initialisers go in front of the body in declaration order, so the first statement
        // already sees the values. Clearing the list keeps them out of the next body.
        for (auto &n : m_pendingInits) block->kids.push_back(std::move(n));
        m_pendingInits.clear();
        block->kids.push_back(std::move(body));
        body = std::move(block);
    }
    if (f.routine) {
        p.nparams = int(f.routine->sig.params.size());
        p.isFunction = f.routine->sig.result != nullptr;
    }
    p.level = f.level;
    Emitter em(*m_prog, p, f.level, f.result ? f.result->slot : -1, f.nslots);
    // Locals with a default builder are set up ahead of the body's code.
    for (const auto &li : f.inits) em.initLocal(li.slot, li.init, li.line);
    em.body(*body);
    // Read after the body has been emitted, from the emitter's own count, which started at
    // f.nslots.
    p.nslots = em.slotCount();
    // An upper bound taken from node counts instead of exact stack tracking: a largest statement
    // of 20 nodes gives 2 * 20 + 16 = 56. It relies on statements leaving the operand stack
    // balanced.
    p.maxStack = 2 * std::max(f.nodes, f.maxNodes) + 16;
    f.nodes = 0;
    f.maxNodes = 0;
}

// compound = "begin" statements "end"
NodeP Parser::compound()
{
    expect(Tok::Begin);
    NodeP b = statementList(Tok::End);
    expect(Tok::End);
    return b;
}

// statements = statement { ";" statement }
NodeP Parser::statementList(Tok end1, Tok end2)
{
    NodeP b = node(NK::Block, nullptr);
    for (;;) {
        if (m_tok.kind == end1 || (end2 != Tok::Eof && m_tok.kind == end2)) break;
        if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
        // Noted before parsing, because m_tok has moved on by the time the separator is checked.
        // It lets "x := 1 y := 2" pass.
        bool assignmentOrCall = m_tok.kind == Tok::Ident;
        b->kids.push_back(statement());
        if (!accept(Tok::Semi)) {
            // The dialect lets a statement follow an assignment or a call without a separator.
            if (assignmentOrCall && startsStatement(m_tok.kind)) continue;
            if (m_tok.kind != end1 && !(end2 != Tok::Eof && m_tok.kind == end2)) {
                if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
                error("';' expected but " + (m_tok.kind == Tok::Ident ? "'" + m_tok.text + "'" : std::string(tokName(m_tok.kind))) + " found");
            }
        }
    }
    return b;
}

// Tokens that may follow an assignment or call without a semicolon. A number is not among them, so
// a numeric label there still needs the separator.
bool Parser::startsStatement(Tok t)
{
    switch (t) {
    case Tok::Ident: case Tok::Begin: case Tok::If: case Tok::While: case Tok::Repeat: case Tok::For:
    case Tok::Case: case Tok::Try: case Tok::Raise: case Tok::With: case Tok::Goto:
        return true;
    default:
        return false;
    }
}

// statement = [ compound | assignment | call | if | while | repeat | for | case | try | raise ]
NodeP Parser::statement()
{
    enter();
    // A statement leaves the operand stack as it found it (what outlives it sits in slots), so the
    // operands a routine needs are bounded by its largest statement, nested statements apart.
    struct OwnNodes
    {
        Frame &f;
        int outer;
        explicit OwnNodes(Frame &frame) : f(frame), outer(frame.nodes) { f.nodes = 0; }
        ~OwnNodes()
        {
            f.maxNodes = std::max(f.maxNodes, f.nodes);
            f.nodes = outer;
        }
    } own(m_frames.back());
    NodeP s;
    // One token of lookahead tells a label from a call or an assignment, whose ":=" is a different
    // token. A number can begin a statement in no other role.
    if ((m_tok.kind == Tok::Ident || m_tok.kind == Tok::Int) && peek2().kind == Tok::Colon) {
        s = labelledStatement();
        leave();
        return s;
    }
    switch (m_tok.kind) {
    case Tok::Begin: s = compound(); break;
    case Tok::If: s = ifStatement(); break;
    case Tok::While: s = whileStatement(); break;
    case Tok::Repeat: s = repeatStatement(); break;
    case Tok::For: s = forStatement(); break;
    case Tok::Case: s = caseStatement(); break;
    case Tok::Try: s = tryStatement(); break;
    case Tok::Raise: s = raiseStatement(); break;
    case Tok::With: s = withStatement(); break;
    case Tok::Goto: s = gotoStatement(); break;
    case Tok::Ident: s = assignmentOrCall(); break;
    // These tokens end or separate statements, so the statement is empty and the token stays for
    // the caller, as in "if a then else b".
    case Tok::Semi: case Tok::End: case Tok::Until: case Tok::Except: case Tok::Finally:
    case Tok::Else:
        s = node(NK::Empty, nullptr);
        break;
    case Tok::Eof: error("Unexpected end of file");
    default: error("Statement expected but " + std::string(tokName(m_tok.kind)) + " found");
    }
    leave();
    return s;
}

// assignment = designator ":=" expression ; call = designator
NodeP Parser::assignmentOrCall()
{
    int line = m_tok.line, col = m_tok.col;
    // Members of an enclosing with are tried first and so hide variables and routines of the same
    // name.
    NodeP lhs = m_with.empty() ? nullptr : withMember(line, col);
    if (lhs) return assignmentOrCallOf(std::move(lhs), line, col);
    // Assigning to the name of a function being compiled sets its result.
    if (peek2().kind == Tok::Assign) {
        Symbol *s = lookup(upper(m_tok.text));
        if (s && s->kind == SymKind::Routine) {
            // Searches outwards through the frames, so a nested routine can also set the result of
            // a function around it; the result's level tells in which frame the slot lies. When no
            // frame matches, parsing continues below as for another name.
            for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
                if (it->routine == s->routine && it->result) {
                    next();
                    next();
                    NodeP target = node(NK::Var, it->result->type);
                    target->a = it->result->slot;
                    target->b = it->result->level;
                    NodeP a = node(NK::Assign, nullptr);
                    a->line = line;
                    a->kids.push_back(std::move(target));
                    a->kids.push_back(coerce(expression(), it->result->type));
                    return a;
                }
            }
        }
    }
    std::string name = m_tok.text;
    std::string up = upper(name);
    bool handled = false;
    Symbol *s = lookup(up);
    // Intrinsics are offered names that are unknown, native or shared with a host import. A script
    // declaration of the same name therefore takes precedence over the intrinsic.
    if (!s || s->kind == SymKind::Native || hostSharesIntrinsic(*s, up)) {
        next();
        lhs = intrinsic(up, line, col, handled);
        // The unknown-name error has to wait until here, since a name without a symbol may still
        // be an intrinsic.
        if (!handled) {
            if (!s) errorAt(line, col, "Unknown identifier '" + name + "'");
            lhs = designator(s, line, col);
        } else if (lhs->k != NK::Call && lhs->k != NK::Const) {
            return lhs; // a statement intrinsic (Inc, SetLength, Exit...)
        } else {
            lhs = selectors(std::move(lhs));
        }
    } else {
        next();
        lhs = designator(s, line, col);
    }
    return assignmentOrCallOf(std::move(lhs), line, col);
}

// The rest of an assignment or call once its designator is parsed.
NodeP Parser::assignmentOrCallOf(NodeP lhs, int line, int col)
{
    if (m_tok.kind == Tok::Assign) {
        int aline = m_tok.line, acol = m_tok.col;
        next();
        // A property arrives as a call to its getter, with the setter's index in i, negative if
        // there is none. The getter's arguments are moved into a setter call and the new value
        // becomes the last argument, coerced to the type of the setter's last parameter.
        if (lhs->k == NK::Call && lhs->s == "prop") {
            if (lhs->i < 0) errorAt(aline, acol, "Property is read only");
            const Native &setter = library().native(int(lhs->i));
            NodeP c = node(NK::Call, nullptr);
            c->op = int(CallKind::Native);
            c->a = int(lhs->i);
            c->sig = &setter.sig;
            for (auto &k : lhs->kids) c->kids.push_back(std::move(k));
            c->kids.push_back(coerce(expression(), setter.sig.params.back().type));
            NodeP st = node(NK::ExprStmt, nullptr);
            st->kids.push_back(std::move(c));
            return st;
        }
        // A character of a string has no address of its own, so "S[i] := c" becomes an SSet node
        // on the string, which must itself be assignable.
        if (lhs->k == NK::Index && lhs->kids[0]->type->kind == TK::String) {
            if (!isLValue(*lhs->kids[0])) errorAt(line, col, "Variable required");
            NodeP ss = node(NK::SSet, nullptr);
            ss->line = line;
            ss->kids.push_back(std::move(lhs->kids[0]));
            ss->kids.push_back(std::move(lhs->kids[1]));
            ss->kids.push_back(coerce(expression(), &basicTypes().tChar));
            return ss;
        }
        if (!isLValue(*lhs)) errorAt(line, col, "Variable required");
        NodeP rhs = coerce(expression(), lhs->type);
        // S := S + X { + Y } appends in place when S is a plain string variable.
        if (lhs->k == NK::Var && lhs->c == 0 && lhs->type->kind == TK::String && rhs->k == NK::Binary &&
            rhs->op == int(Op::Concat)) {
            std::vector<Node *> chain;
            Node *n = rhs.get();
            // Concatenation nests to the left: S + X + Y is (S + X) + Y. The walk collects the
            // outer node and then the inner one and stops at S.
            while (n->k == NK::Binary && n->op == int(Op::Concat)) {
                chain.push_back(n);
                n = n->kids[0].get();
            }
            // The leftmost operand must be the very variable assigned to, with the same slot and
            // level and not reached through an address (c is 0).
            if (n->k == NK::Var && n->a == lhs->a && n->b == lhs->b && n->c == 0) {
                NodeP ap = node(NK::Append, nullptr);
                ap->line = line;
                ap->kids.push_back(std::move(lhs));
                // Walking the chain backwards restores source order: the Append node gets S, X, Y.
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) ap->kids.push_back(std::move((*it)->kids[1]));
                return ap;
            }
        }
        NodeP a = node(NK::Assign, nullptr);
        a->line = line;
        a->kids.push_back(std::move(lhs));
        a->kids.push_back(std::move(rhs));
        return a;
    }
    if (lhs->type && lhs->type->kind == TK::Routine) { // a procedural variable named alone calls it
        m_callCol = col;
        lhs = indirectCall(std::move(lhs), line);
    }
    // A call may stand alone, its result unused; a bare variable or constant may not.
    if (lhs->k != NK::Call) errorAt(line, col, "Statement expected");
    NodeP st = node(NK::ExprStmt, nullptr);
    st->line = line;
    st->kids.push_back(std::move(lhs));
    return st;
}

// if = "if" expression "then" statement [ "else" statement ]
NodeP Parser::ifStatement()
{
    NodeP n = node(NK::If, nullptr);
    next();
    n->kids.push_back(coerce(expression(), &basicTypes().tBoolean));
    expect(Tok::Then);
    n->kids.push_back(statement());
    // The inner statement has already had its chance at an "else", so one that follows nested ifs
    // belongs to the nearest.
    if (accept(Tok::Else)) n->kids.push_back(statement());
    return n;
}

// while = "while" expression "do" statement
NodeP Parser::whileStatement()
{
    NodeP n = node(NK::While, nullptr);
    next();
    n->kids.push_back(coerce(expression(), &basicTypes().tBoolean));
    expect(Tok::Do);
    ++m_loopDepth;
    // Records the body in m_context, so resolveGotos rejects a jump into it from outside. The
    // condition is parsed before this and is not part of the loop's context.
    pushContext(Context::Loop);
    n->kids.push_back(statement());
    popContext();
    --m_loopDepth;
    return n;
}

// repeat = "repeat" statements "until" expression
NodeP Parser::repeatStatement()
{
    NodeP n = node(NK::Repeat, nullptr);
    next();
    ++m_loopDepth;
    pushContext(Context::Loop);
    // The children are body, then condition, the reverse of a while node.
    n->kids.push_back(statementList(Tok::Until));
    popContext();
    --m_loopDepth;
    expect(Tok::Until);
    n->kids.push_back(coerce(expression(), &basicTypes().tBoolean));
    return n;
}

// for = "for" ident ":=" expression ( "to" | "downto" ) expression "do" statement
NodeP Parser::forStatement()
{
    NodeP n = node(NK::For, nullptr);
    next();
    int line = m_tok.line, col = m_tok.col;
    std::string name = identifier();
    Symbol *s = lookup(upper(name));
    if (!s) errorAt(line, col, "Unknown identifier '" + name + "'");
    if (s->kind != SymKind::Var || !s->type->isOrdinal()) errorAt(line, col, "Ordinal variable required");
    NodeP v = designator(s, line, col);
    // A designator that resolves to something other than a Var node, such as a field, cannot be
    // the counter.
    if (v->k != NK::Var) errorAt(line, col, "Simple variable required");
    expect(Tok::Assign);
    NodeP from = coerce(expression(), s->type);
    if (accept(Tok::To)) n->a = 1;
    else if (accept(Tok::Downto)) n->a = 0;
    else expect(Tok::To);
    NodeP to = coerce(expression(), s->type);
    expect(Tok::Do);
    // Two neighbouring slots for the running counter and the limit, since ForUp and ForDown
    // compare slot A with slot A+1. Reserving them before the body gives a nested loop a different
    // pair.
    n->b = allocSlot(2);
    ++m_loopDepth;
    pushContext(Context::Loop);
    NodeP body = statement();
    popContext();
    --m_loopDepth;
    n->kids.push_back(std::move(v));
    n->kids.push_back(std::move(from));
    n->kids.push_back(std::move(to));
    n->kids.push_back(std::move(body));
    return n;
}

// case = "case" expression "of" arm { ";" arm } [ ";" ] [ "else" statements ] "end"
// arm = label { "," label } ":" statement ; label = constExpr [ ".." constExpr ]
NodeP Parser::caseStatement()
{
    NodeP n = node(NK::Case, nullptr);
    next();
    NodeP sel = expression();
    const Type *st = sel->type;
    if (!st->isOrdinal() && st->kind != TK::String) error("Ordinal or string expression required");
    expect(Tok::Of);
    // One slot to hold the selector's value while the arms are tested.
    n->b = allocSlot();
    n->kids.push_back(std::move(sel));
    while (m_tok.kind != Tok::Else && m_tok.kind != Tok::End) {
        if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
        NodeP arm = node(NK::CaseArm, nullptr);
        do {
            const Type *lt = nullptr;
            // Labels are coerced to the selector's type. An arm's children are its labels followed
            // by its statement, so "1, 3..5: X" gives the constant 1, a Range of 3 and 5, then X.
            NodeP lo = coerce(constExpr(lt), st);
            if (accept(Tok::DotDot)) {
                const Type *ht = nullptr;
                NodeP hi = coerce(constExpr(ht), st);
                NodeP r = node(NK::Range, st);
                r->kids.push_back(std::move(lo));
                r->kids.push_back(std::move(hi));
                arm->kids.push_back(std::move(r));
            } else {
                arm->kids.push_back(std::move(lo));
            }
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        arm->kids.push_back(statement());
        n->kids.push_back(std::move(arm));
        if (!accept(Tok::Semi)) break;
    }
    // The else part is a Block child rather than a CaseArm, which tells it apart from the arms.
    if (accept(Tok::Else)) n->kids.push_back(statementList(Tok::End));
    expect(Tok::End);
    return n;
}

// try = "try" statements ( "except" handlers | "finally" statements ) "end"
// handlers = statements | "on" [ ident ":" ] ident "do" statement { ";" ... } [ "else" statements ]
NodeP Parser::tryStatement()
{
    next();
    // Region marks code under a handler: a goto may leave it but not enter it.
    pushContext(Context::Region);
    NodeP body = statementList(Tok::Except, Tok::Finally);
    popContext();
    if (accept(Tok::Finally)) {
        NodeP n = node(NK::TryFinally, nullptr);
        n->kids.push_back(std::move(body));
        // Sealed is stricter than Region: a goto may neither enter nor leave the finally part.
        pushContext(Context::Sealed);
        n->kids.push_back(statementList(Tok::End));
        popContext();
        expect(Tok::End);
        return n;
    }
    expect(Tok::Except);
    NodeP n = node(NK::TryExcept, nullptr);
    n->kids.push_back(std::move(body));
    pushContext(Context::Region);
    ++m_exceptDepth;
    if (m_tok.kind == Tok::Ident && upper(m_tok.text) == "ON") {
        // The library raises one class, Exception: the first handler takes every error.
        next();
        int line = m_tok.line, col = m_tok.col;
        std::string first = identifier();
        // Opened before the declaration, so the exception variable is visible just within this
        // handler.
        openScope();
        NodeP handler = node(NK::Block, nullptr);
        std::string typeName = first;
        if (accept(Tok::Colon)) {
            typeName = identifier();
            Symbol *ev = declare(first, SymKind::Var, line, col);
            ev->type = library().findClass("EXCEPTION")->type;
            // With just the main frame present the variable becomes a global, marked by level -1;
            // inside a routine it takes a local slot.
            ev->level = m_frames.size() == 1 ? -1 : m_frames.back().level;
            ev->slot = ev->level < 0 ? m_prog->nglobals++ : allocSlot();
            n->a = 1;
            n->b = ev->slot;
            n->c = ev->level;
        }
        Symbol *ts = lookup(upper(typeName));
        if (!ts || ts->kind != SymKind::Type || ts->type->kind != TK::Class)
            errorAt(line, col, "Unknown identifier '" + typeName + "'");
        expect(Tok::Do);
        handler->kids.push_back(statement());
        closeScope();
        while (accept(Tok::Semi)) {
            if (m_tok.kind == Tok::Ident && upper(m_tok.text) == "ON") {
                // later handlers never run: skip them, checked
                next();
                identifier();
                if (accept(Tok::Colon)) identifier();
                expect(Tok::Do);
                openScope();
                statement();
                closeScope();
            } else {
                break;
            }
        }
        // Parsed for errors and then dropped, because the first handler already takes every error.
        if (accept(Tok::Else)) statementList(Tok::End);
        n->kids.push_back(std::move(handler));
    } else {
        n->kids.push_back(statementList(Tok::End));
    }
    --m_exceptDepth;
    popContext();
    expect(Tok::End);
    return n;
}

// with = "with" designator { "," designator } "do" statement
NodeP Parser::withStatement()
{
    next();
    NodeP block = node(NK::Block, nullptr);
    // Remembers the depth so that the bases added for this statement, however many, are removed
    // together at the end.
    size_t outer = m_with.size();
    do {
        int line = m_tok.line, col = m_tok.col;
        NodeP e = expression();
        const Type *t = e->type;
        int level = m_frames.back().level;
        int slot = allocSlot();
        if (t->kind == TK::Record) {
            if (!isLValue(*e)) errorAt(line, col, "Variable required");
            // A record is bound by address, so assignments to its fields change the original and
            // not a copy.
            NodeP bind = node(NK::BindAddr, nullptr);
            bind->line = line;
            bind->a = slot;
            bind->b = level;
            bind->kids.push_back(std::move(e));
            block->kids.push_back(std::move(bind));
        } else if (t->kind == TK::Class) {
            // For an object the reference itself goes into the slot, so the expression is
            // evaluated once, before the body.
            NodeP target = node(NK::Var, t);
            target->a = slot;
            target->b = level;
            NodeP a = node(NK::Assign, nullptr);
            a->line = line;
            a->kids.push_back(std::move(target));
            a->kids.push_back(std::move(e));
            block->kids.push_back(std::move(a));
        } else {
            errorAt(line, col, "Record or object type required");
        }
        // Added inside the loop, so a later item of the same list is parsed with the earlier ones
        // already in place.
        m_with.push_back(WithBase{t, slot, level});
    } while (accept(Tok::Comma));
    expect(Tok::Do);
    pushContext(Context::Loop); // a goto into the body would find no bound record or object
    block->kids.push_back(statement());
    popContext();
    m_with.resize(outer);
    return block;
}

// Resolves the current identifier against the active with bases, innermost first. Null means no
// base has such a member, and then no token has been consumed.
NodeP Parser::withMember(int line, int col)
{
    if (m_tok.kind != Tok::Ident) return nullptr;
    std::string up = upper(m_tok.text);
    for (auto it = m_with.rbegin(); it != m_with.rend(); ++it) {
        const Type *t = it->type;
        NodeP base = node(NK::Var, t);
        base->line = line;
        base->col = col;
        base->a = it->slot;
        base->b = it->level;
        if (t->kind == TK::Record) {
            for (size_t k = 0; k < t->fields.size(); ++k) {
                if (t->fields[k].upper != up) continue;
                next();
                base->c = 1; // the slot holds the record's address
                NodeP f = node(NK::Field, t->fields[k].type);
                f->line = line;
                f->a = int(k);
                f->kids.push_back(std::move(base));
                return selectors(std::move(f));
            }
        } else if (t->cls->findMethod(up) || t->cls->findProp(up)) {
            // Unlike the record branch, this does not call next() first: the member name is still
            // the current token when methodOrProperty starts.
            return selectors(methodOrProperty(std::move(base), t->cls, line));
        }
    }
    return nullptr;
}

namespace {
// Gives a numeric label the text of its value, so it shares one label table with named labels.
std::string labelText(const Token &t) { return t.kind == Tok::Int ? std::to_string(t.ival) : t.text; }
} // namespace

// labelled = label ":" statement
NodeP Parser::labelledStatement()
{
    Frame &f = m_frames.back();
    std::string name = labelText(m_tok);
    auto it = f.labels.find(upper(name));
    if (it == f.labels.end()) error("Undeclared label '" + name + "'");
    LabelInfo &li = f.labelInfos[size_t(it->second)];
    if (li.defined) error("Label '" + name + "' already defined");
    li.defined = true;
    // The path of enclosing constructs at the label, which resolveGotos compares with the path of
    // each goto.
    li.path = m_context;
    NodeP n = node(NK::Label, nullptr);
    n->a = it->second;
    next();
    expect(Tok::Colon);
    n->kids.push_back(statement());
    return n;
}

// goto = "goto" label
NodeP Parser::gotoStatement()
{
    int line = m_tok.line, col = m_tok.col;
    next();
    if (m_tok.kind != Tok::Ident && m_tok.kind != Tok::Int) error("Identifier expected");
    Frame &f = m_frames.back();
    std::string name = labelText(m_tok);
    auto it = f.labels.find(upper(name));
    if (it == f.labels.end()) error("Undeclared label '" + name + "'");
    next();
    NodeP n = node(NK::Goto, nullptr);
    n->a = it->second;
    // The label may come later in the routine, so the checks wait until the whole body has been
    // parsed. The position kept is that of the "goto" keyword.
    f.gotos.push_back(GotoSite{it->second, m_context, n.get(), line, col});
    return n;
}

// A goto may leave loops and protected regions but not enter them, and neither leaves nor enters
// a finally block: the label's enclosing statements must all enclose the goto too.
void Parser::resolveGotos(Frame &f)
{
    for (const GotoSite &g : f.gotos) {
        const LabelInfo &li = f.labelInfos[size_t(g.label)];
        if (!li.defined) errorAt(g.line, g.col, "Label '" + li.name + "' is not defined");
        // The label's path must be a prefix of the goto's. A goto at [Loop, Region] may reach a
        // label at [Loop], but not the other way round.
        bool enclosed = li.path.size() <= g.path.size() && std::equal(li.path.begin(), li.path.end(), g.path.begin());
        if (!enclosed) errorAt(g.line, g.col, "goto into a loop, try or with statement is not allowed");
        int regions = 0;
        for (size_t k = 0; k < g.path.size(); ++k) {
            // Entries beyond the label's path are the constructs the jump leaves, and none of them
            // may be a finally part.
            if (k >= li.path.size() && g.path[k].kind == Context::Sealed)
                errorAt(g.line, g.col, "goto out of a finally block is not allowed");
            // Counts the regions around the label, which are still active after the jump. From
            // [Region, Loop, Region] to a label at [Region] the count is 1.
            if (k < li.path.size() && li.path[k].kind == Context::Region) ++regions;
        }
        g.node->b = regions;
    }
    f.gotos.clear();
}

// raise = "raise" [ expression ]
NodeP Parser::raiseStatement()
{
    NodeP n = node(NK::Raise, nullptr);
    next();
    // A "raise" directly followed by the end of its statement has no operand, and the node is left
    // without children.
    if (m_tok.kind != Tok::Semi && m_tok.kind != Tok::End && m_tok.kind != Tok::Else &&
        m_tok.kind != Tok::Until && m_tok.kind != Tok::Except && m_tok.kind != Tok::Finally) {
        NodeP e = expression();
        // The class test comes first, because cls is read just for class types.
        if (e->type->kind != TK::Class || !e->type->cls->inherits(library().findClass("EXCEPTION")))
            error("Exception object expected");
        n->kids.push_back(std::move(e));
    }
    return n;
}

} // namespace qo::script
