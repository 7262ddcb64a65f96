// SPDX-License-Identifier: GPL-3.0-or-later
// Parser: declarations: const, type and var sections, types, routine headings and bodies.
#include "scripting/engine/parser.h"

namespace qo::script {

// declarations = { constSection | typeSection | varSection | routine }
void Parser::declarations(bool top)
{
    // Sections may come in any order and repeat. The first token that opens none of them ends the
    // loop unread, so the caller decides what must follow; routine() demands a BEGIN there.
    for (;;) {
        switch (m_tok.kind) {
        case Tok::Const: next(); constSection(); break;
        case Tok::Type: next(); typeSection(); break;
        // Variables are global only while the main block's frame is the sole one; routine() passes
        // false, so its variables get frame slots.
        case Tok::Var: next(); varSection(top && m_frames.size() == 1); break;
        case Tok::Procedure: next(); routine(false); break;
        case Tok::Function: next(); routine(true); break;
        case Tok::Label: next(); labelSection(); break;
        default: return;
        }
    }
}

// parameters = [ "(" [ group { ";" group } ] ")" ] ; group = [ "var" | "const" | "out" ] idents ":" type
void Parser::parameters(Signature &sig)
{
    if (accept(Tok::LParen)) {
        if (m_tok.kind != Tok::RParen) {
            do {
                ParamMode mode = ParamMode::Value;
                // OUT arrives as a plain identifier, so it counts as a mode only when another
                // identifier follows. In "out x: Integer" it is the mode, in "out: Integer" it is
                // the parameter's own name.
                if (accept(Tok::Var)) mode = ParamMode::Var;
                else if (accept(Tok::Const)) mode = ParamMode::Const;
                else if (m_tok.kind == Tok::Ident && upper(m_tok.text) == "OUT" && peek2().kind == Tok::Ident) {
                    next(); // an out parameter is passed by reference, as var is
                    mode = ParamMode::Var;
                }
                std::vector<std::string> names;
                do { names.push_back(identifier()); } while (accept(Tok::Comma));
                expect(Tok::Colon);
                const Type *t;
                // An array written out in a heading is handled here because type() would turn
                // "array of T" into a dynamic array, while a parameter needs the open array kind.
                // OF must follow at once, so bounds are not accepted in this place.
                if (m_tok.kind == Tok::Array) {
                    next();
                    expect(Tok::Of);
                    if (accept(Tok::Const)) {
                        t = &basicTypes().tArrayOfConst;
                    } else {
                        // The reference stays good while type() below adds further entries, since
                        // appending to a deque does not move its elements. The other functions
                        // here that fill a Type across nested calls rely on this too.
                        Type &ot = m_types.emplace_back();
                        ot.kind = TK::OpenArray;
                        ot.elem = type();
                        t = &ot;
                    }
                } else {
                    t = type();
                }
                // The type follows the names, so parameters are added only now, one per name with
                // the group's type and mode: "var a, b: Integer; c: String" adds three, the first
                // two by reference.
                for (auto &n : names) sig.params.push_back(Param{n, t, mode});
            } while (accept(Tok::Semi));
        }
        expect(Tok::RParen);
    }
}

// A procedural type: "procedure" [ parameters ] | "function" [ parameters ] ":" type
const Type *Parser::routineType()
{
    bool isFunction = m_tok.kind == Tok::Function;
    next();
    // The signature lives in the deque because the type keeps a pointer to it; a local one would
    // be gone after the return.
    Signature &sig = m_sigs.emplace_back();
    parameters(sig);
    if (isFunction) {
        expect(Tok::Colon);
        sig.result = type();
    }
    if (m_tok.kind == Tok::Of) error("Method pointers are not supported");
    Type &t = m_types.emplace_back();
    t.kind = TK::Routine;
    t.sig = &sig;
    return &t;
}

// labelSection = label { "," label } ";" ; label = ident | digits
void Parser::labelSection()
{
    Frame &f = m_frames.back();
    do {
        if (m_tok.kind != Tok::Ident && m_tok.kind != Tok::Int) error("Identifier expected");
        // A numeric label is named by its value, so leading zeros do not count: 007 and 7 are the
        // same label and declaring both is a duplicate.
        std::string name = m_tok.kind == Tok::Int ? std::to_string(m_tok.ival) : m_tok.text;
        std::string up = upper(name);
        if (f.labels.count(up)) error("Duplicate identifier '" + name + "'");
        // The index is taken before the push, so it is the position the new entry is about to get.
        // The label stays undefined until its statement is met.
        f.labels[up] = int(f.labelInfos.size());
        f.labelInfos.push_back(LabelInfo{name, false, {}});
        next();
    } while (accept(Tok::Comma));
    expect(Tok::Semi);
}

// constSection = { ident ( "=" constExpr | ":" type "=" expression ) ";" }
void Parser::constSection()
{
    while (m_tok.kind == Tok::Ident) {
        int line = m_tok.line, col = m_tok.col;
        std::string name = identifier();
        // With a type given, the constant becomes a variable with its own slot, set by a queued
        // assignment; without one it is a compile-time value and takes no slot.
        if (accept(Tok::Colon)) {
            const Type *t = type();
            expect(Tok::Eq);
            bool global = m_frames.size() == 1;
            Symbol *s = declare(name, SymKind::Var, line, col);
            s->type = t;
            s->level = global ? -1 : m_frames.back().level;
            s->slot = global ? m_prog->nglobals++ : allocSlot();
            int init = typeInit(t);
            // A negative result means the type needs no set-up. Otherwise a global one is recorded
            // in the program, and a local one is refused here, though varSection() does accept
            // such types for locals.
            if (init >= 0) {
                if (global) m_prog->globalInits.push_back({s->slot, init});
                else error("Typed constants of this type are not supported here");
            }
            // An Assign node holds the target first and the value second. The target carries the
            // slot in a and the level in b, -1 for a global.
            NodeP target = node(NK::Var, t);
            target->a = s->slot;
            target->b = s->level;
            NodeP value = coerce(expression(), t);
            NodeP assign = node(NK::Assign, nullptr);
            assign->kids.push_back(std::move(target));
            assign->kids.push_back(std::move(value));
            // The assignment waits with the others of this frame; routine() sets the list aside
            // around a nested body so that the two do not mix.
            m_pendingInits.push_back(std::move(assign));
        } else {
            expect(Tok::Eq);
            const Type *t = nullptr;
            NodeP v = constExpr(t);
            Symbol *s = declare(name, SymKind::Const, line, col);
            s->type = t;
            // The type picks the field of the constant that is filled. Whatever is neither Double
            // nor String, a Char or an enum member for instance, is kept as its ordinal in i.
            if (t->kind == TK::Double) { s->cval.kind = Constant::Kind::Real; s->cval.d = v->d; }
            else if (t->isStringLike() && t->kind == TK::String) { s->cval.kind = Constant::Kind::Str; s->cval.s = v->s; }
            else { s->cval.kind = Constant::Kind::Int; s->cval.i = v->i; }
        }
        expect(Tok::Semi);
    }
}

// typeSection = { ident "=" type ";" }
void Parser::typeSection()
{
    while (m_tok.kind == Tok::Ident) {
        int line = m_tok.line, col = m_tok.col;
        std::string name = identifier();
        expect(Tok::Eq);
        // The type is parsed before its name is declared, so a record cannot name itself as a
        // field type; the lookup would find an earlier meaning of the name or fail.
        const Type *t = type();
        Symbol *s = declare(name, SymKind::Type, line, col);
        // Only a type still without a name takes this one. After "A = record ... end; B = A" both
        // names share one Type object, which goes on being called A.
        if (t->name.empty() && (t->kind == TK::Record || t->kind == TK::Enum || t->kind == TK::StaticArray || t->kind == TK::DynArray || t->kind == TK::Set))
            const_cast<Type *>(t)->name = name;
        s->type = t;
        expect(Tok::Semi);
    }
}

// varSection = { ident { "," ident } ":" type [ "=" expression ] ";" }
void Parser::varSection(bool global)
{
    while (m_tok.kind == Tok::Ident) {
        std::vector<std::pair<std::string, std::pair<int, int>>> names;
        do {
            int line = m_tok.line, col = m_tok.col;
            // Each name keeps its own position, because declaring waits until the type is known
            // and an error should still point at the right name.
            names.push_back({identifier(), {line, col}});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        const Type *t = type();
        NodeP initValue;
        if (accept(Tok::Eq)) {
            // The value is a single tree that is moved into one assignment below, so a second name
            // would have nothing left to take.
            if (names.size() != 1) error("Only one variable can be initialised");
            // The name is not declared yet, so the same name inside its initialiser means whatever
            // it meant before.
            initValue = coerce(expression(), t);
        }
        expect(Tok::Semi);
        for (auto &[name, pos] : names) {
            Symbol *s = declare(name, SymKind::Var, pos.first, pos.second);
            s->type = t;
            int init = typeInit(t);
            if (global) {
                // At most 2^23 = 8388608 globals pass this test, counted before the new slot is
                // taken.
                if (m_prog->nglobals >= (1 << 23)) errorAt(pos.first, pos.second, "Too many variables");
                s->level = -1;
                s->slot = m_prog->nglobals++;
                if (init >= 0) m_prog->globalInits.push_back({s->slot, init});
            } else {
                s->level = m_frames.back().level;
                s->slot = allocSlot();
                // Local set-up is kept with the frame, as each call has its own slots; the line is
                // stored for the message of a failed allocation.
                if (init >= 0) m_frames.back().inits.push_back({s->slot, init, pos.first});
            }
            if (initValue) {
                NodeP target = node(NK::Var, t);
                target->a = s->slot;
                target->b = s->level;
                NodeP assign = node(NK::Assign, nullptr);
                assign->kids.push_back(std::move(target));
                assign->kids.push_back(std::move(initValue));
                m_pendingInits.push_back(std::move(assign));
            }
        }
    }
}

// type = ident | "array" ... | "record" ... | "set" "of" type | "(" ident { "," ident } ")"
//      | constExpr ".." constExpr | "string" [ "[" constExpr "]" ]
const Type *Parser::type()
{
    // Types nest by recursion, so the depth is counted against kMaxNesting. An error skips
    // leave(), which does no harm because it ends the compile.
    enter();
    const Type *result = nullptr;
    const BasicTypes &bt = basicTypes();
    switch (m_tok.kind) {
    case Tok::Array: next(); result = arrayType(); break;
    case Tok::Record: next(); result = recordType(); break;
    case Tok::Set: {
        next();
        expect(Tok::Of);
        const Type *base = type();
        // Members must be ordinals from 0 to 255: "set of 0..300" is refused for its high bound,
        // and a base with negative values for its low one.
        if (!base->isOrdinal() || base->low < 0 || base->high > 255)
            error("Set base type out of range");
        Type &t = m_types.emplace_back();
        t.kind = TK::Set;
        t.elem = base;
        // The set covers 0 to 255 whatever its base, so "set of 1..5" has the same range as "set
        // of Char"; the narrower range remains in elem.
        t.low = 0; t.high = 255;
        result = &t;
        break;
    }
    case Tok::LParen: {
        next();
        Type &t = m_types.emplace_back();
        t.kind = TK::Enum;
        int64_t n = 0;
        do {
            int line = m_tok.line, col = m_tok.col;
            std::string name = identifier();
            // Members become constants beside the type, numbered from 0, and enumNames is indexed
            // by the same number. For (Red, Green, Blue) they are 0, 1 and 2; n ends at 3, so high
            // is 2.
            Symbol *s = declare(name, SymKind::Const, line, col);
            s->type = &t;
            s->cval.i = n++;
            t.enumNames.push_back(name);
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
        t.low = 0;
        t.high = n - 1;
        result = &t;
        break;
    }
    // The keyword is left for routineType(), which needs it to tell a function from a procedure;
    // the array and record cases consume theirs first.
    case Tok::Procedure: case Tok::Function: result = routineType(); break;
    case Tok::Class: error("Script-defined classes are not supported");
    case Tok::Caret: error("Pointers are not supported");
    case Tok::Ident: {
        // An identifier right before ".." is the low bound of a subrange and falls through to the
        // default case; otherwise it must name a type.
        if (peek2().kind != Tok::DotDot) {
            int line = m_tok.line, col = m_tok.col;
            std::string name = identifier();
            std::string up = upper(name);
            if (up == "POINTER" || up == "PCHAR") errorAt(line, col, "Pointers are not supported");
            Symbol *s = lookup(up);
            if (!s) errorAt(line, col, "Unknown identifier '" + name + "'");
            if (s->kind != SymKind::Type) errorAt(line, col, "Type identifier expected");
            result = s->type;
            if (up == "STRING" && accept(Tok::LBrack)) { // string[n]: a String here
                const Type *ct = nullptr;
                // The length is parsed and dropped, so string[5] and string give the same type.
                constExpr(ct);
                expect(Tok::RBrack);
            }
            if (up == "POINTER" || up == "PCHAR") errorAt(line, col, "Pointers are not supported");
            break;
        }
        [[fallthrough]];
    }
    default: {
        const Type *lt = nullptr;
        NodeP lo = constExpr(lt);
        expect(Tok::DotDot);
        const Type *ht = nullptr;
        NodeP hi = constExpr(ht);
        if (!lt->isOrdinal() || !ht->isOrdinal()) error("Ordinal type required");
        // Equal bounds are allowed: 5..5 is a range of one value.
        if (hi->i < lo->i) error("Low bound exceeds high bound");
        Type &t = m_types.emplace_back();
        // Working on a copy keeps the shared base type unchanged when the bounds are narrowed. The
        // low bound's type decides the kind. An enum's copy retains its full name list, so
        // ordinals still index it; clearing the name lets typeSection() give a new one.
        t = *(lt->kind == TK::Char ? &bt.tChar : lt->kind == TK::Enum ? lt : &bt.tInteger);
        t.name.clear();
        t.low = lo->i;
        t.high = hi->i;
        result = &t;
        break;
    }
    }
    leave();
    return result;
}

// arrayType = "array" [ "[" indexType { "," indexType } "]" ] "of" ( type | "const" )
const Type *Parser::arrayType()
{
    if (accept(Tok::LBrack)) {
        std::vector<const Type *> dims;
        do {
            const Type *it = type();
            if (!it->isOrdinal()) error("Ordinal type required");
            // Plain Integer is recognised by its lowest possible low bound; it has no usable array
            // size, whereas a subrange such as 1..10 passes.
            if (it->kind == TK::Integer && it->low == INT32_MIN) error("Array bounds required");
            dims.push_back(it);
        } while (accept(Tok::Comma));
        expect(Tok::RBrack);
        expect(Tok::Of);
        const Type *elem = type();
        // Built from the last dimension outwards, since each array needs its element type first.
        // "array[1..2, 1..3] of T" makes the 1..3 array of T, then a 1..2 array of those, which is
        // returned.
        for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
            Type &t = m_types.emplace_back();
            t.kind = TK::StaticArray;
            t.low = (*it)->low;
            t.high = (*it)->high;
            if (t.count() > (int64_t(1) << 24)) error("Array too large");
            t.index = *it;
            t.elem = elem;
            elem = &t;
        }
        return elem;
    }
    expect(Tok::Of);
    if (accept(Tok::Const)) return &basicTypes().tArrayOfConst;
    Type &t = m_types.emplace_back();
    t.kind = TK::DynArray;
    t.elem = type();
    return &t;
}

// recordType = "record" { ident { "," ident } ":" type ";" } "end"
const Type *Parser::recordType()
{
    Type &t = m_types.emplace_back();
    t.kind = TK::Record;
    while (m_tok.kind == Tok::Ident) {
        std::vector<std::string> names;
        do { names.push_back(identifier()); } while (accept(Tok::Comma));
        expect(Tok::Colon);
        const Type *ft = type();
        for (auto &n : names) {
            // Each name is added before the next is checked, so a repeat within one group is
            // caught as well, and "a, A" counts as one.
            for (auto &f : t.fields)
                if (f.upper == upper(n)) error("Duplicate identifier '" + n + "'");
            t.fields.push_back(Field{upper(n), n, ft});
        }
        // The semicolon after the last field may be left out; without one, END has to come next.
        if (!accept(Tok::Semi)) break;
    }
    if (m_tok.kind == Tok::Case) error("Variant records are not supported");
    expect(Tok::End);
    return &t;
}

// heading = ident [ "(" params { ";" params } ")" ] [ ":" type ] ";"
// params = [ "var" | "const" ] ident { "," ident } ":" ( type | "array" "of" ( type | "const" ) )
Signature Parser::heading(bool isFunction, std::string &name, int &line, int &col)
{
    // The position is read before the name is consumed, so that later errors about the routine
    // point at its name.
    line = m_tok.line;
    col = m_tok.col;
    name = identifier();
    if (m_tok.kind == Tok::Dot) error("Script-defined classes are not supported");
    Signature sig;
    sig.name = name;
    parameters(sig);
    if (isFunction) {
        expect(Tok::Colon);
        sig.result = type();
    } else if (m_tok.kind == Tok::Colon) {
        error("';' expected but ':' found");
    }
    expect(Tok::Semi);
    return sig;
}

// routine = ( "procedure" | "function" ) heading ( "forward" ";" | declarations compound ";" )
void Parser::routine(bool isFunction)
{
    std::string name;
    int line, col;
    Signature sig = heading(isFunction, name, line, col);
    std::string up = upper(name);
    RoutineInfo *info = nullptr;
    auto &scope = m_scopes.back();
    // Only the innermost scope is searched, so a nested routine may reuse an outer name. A name
    // found here is acceptable only for a routine still without a body, as after FORWARD.
    if (auto it = scope.find(up); it != scope.end()) {
        Symbol *prev = it->second;
        if (prev->kind != SymKind::Routine || prev->routine->defined)
            errorAt(line, col, "Duplicate identifier '" + name + "'");
        info = prev->routine;
        if (info->sig.params.size() != sig.params.size() || !!info->sig.result != !!sig.result)
            errorAt(line, col, "Declaration of '" + name + "' differs from previous declaration");
    } else {
        Symbol *s = declare(name, SymKind::Routine, line, col);
        info = &m_routines.emplace_back();
        info->sig = sig;
        // The main block is level 0, so its routines are level 1 and those nested in them level 2.
        info->level = m_frames.back().level + 1;
        info->line = line;
        info->col = col;
        // The index is taken before the entry is added, so it is the new entry's own. Reserving it
        // at the heading gives recursive calls and calls after a FORWARD a number before the body
        // is emitted.
        info->proc = int(m_prog->procs.size());
        m_prog->procs.emplace_back();
        m_prog->procs.back().name = name;
        s->routine = info;
    }
    if (m_tok.kind == Tok::Ident && upper(m_tok.text) == "FORWARD") {
        next();
        expect(Tok::Semi);
        return;
    }
    if (info->level > 200) error("Nesting too deep");
    info->defined = true;
    Frame f;
    f.routine = info;
    f.level = info->level;
    // The vector stores a copy, so from here on the frame must be reached through m_frames.back();
    // changes to f would be lost.
    m_frames.push_back(f);
    openScope();
    // Parameters are declared from the stored signature, so after a FORWARD their names, types and
    // modes are those of the first heading.
    const Signature &s = info->sig;
    for (size_t i = 0; i < s.params.size(); ++i) {
        Symbol *p = declare(s.params[i].name, SymKind::Var, line, col);
        p->type = s.params[i].type;
        p->level = info->level;
        // Slots are requested in a fixed order: parameters from left to right, then Result, then
        // the local declarations.
        p->slot = allocSlot();
        p->byRef = s.params[i].mode == ParamMode::Var;
        p->readOnly = s.params[i].mode == ParamMode::Const;
    }
    if (s.result) {
        Symbol *r = declare("Result", SymKind::Var, line, col);
        r->type = s.result;
        r->level = info->level;
        r->slot = allocSlot();
        m_frames.back().result = r;
        int init = typeInit(s.result);
        if (init >= 0) m_frames.back().inits.push_back({r->slot, init, line});
    }
    // An outer routine may already have initialisers waiting when a nested one starts. They are
    // put aside so the inner body does not get them, and the clear() gives a known empty list
    // after the move.
    auto savedInits = std::move(m_pendingInits);
    m_pendingInits.clear();
    declarations(false);
    if (m_tok.kind != Tok::Begin) {
        if (m_tok.kind == Tok::Eof) error("Unexpected end of file");
        error("'BEGIN' expected but " + (m_tok.kind == Tok::Ident ? "'" + m_tok.text + "'" : std::string(tokName(m_tok.kind))) + " found");
    }
    NodeP body = compound();
    expect(Tok::Semi);
    // The body is emitted while its frame, scope and waiting initialisers are still in place; only
    // then are the outer list, scope and frame brought back.
    emitBody(std::move(body), info->proc);
    m_pendingInits = std::move(savedInits);
    closeScope();
    m_frames.pop_back();
}

} // namespace qo::script
