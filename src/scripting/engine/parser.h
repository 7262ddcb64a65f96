// SPDX-License-Identifier: GPL-3.0-or-later
// Parser and checker of the dialect: recursive descent over the grammar quoted above each function,
// resolving names and types as it goes and handing each routine body, as a typed tree, to the
// emitter. Errors end the compile at once (the first error is the first message).
#pragma once

#include "scripting/engine/ast.h"
#include "scripting/engine/engine.h"
#include "scripting/engine/lexer.h"
#include "scripting/engine/library.h"
#include "scripting/engine/program.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qo::script {

struct CompileError
{
    int line, col;
    std::string text;
};

struct RoutineInfo
{
    Signature sig;
    int proc = 0;
    int level = 1;
    bool defined = false;
    int line = 0, col = 0;
};

enum class SymKind : uint8_t { Const, Type, Var, Routine, Native, Host };

struct Symbol
{
    SymKind kind = SymKind::Var;
    std::string name;
    const Type *type = nullptr;
    Constant cval;          // Const
    int slot = 0;           // Var
    int level = -1;         // Var: -1 global, else the routine level that owns the slot
    bool byRef = false;     // Var: a var or const parameter held by address
    bool readOnly = false;  // const parameter, for-loop variable, typed constant is writable
    RoutineInfo *routine = nullptr;
    int native = -1;
    int host = -1;          // index into HostDecls
};

// Host routine declarations of one compiler (the unit callback fills them).
struct HostDecl
{
    Signature sig;
    int import = -1; // index in the program's import table once called
};

class Parser
{
public:
    Parser(std::string_view src, Profile profile, std::vector<HostDecl> &hosts,
           std::unordered_map<std::string, int> &hostIndex, std::deque<Type> &types,
           std::deque<Signature> &sigs);
    // Throws CompileError. usesUnit is asked for each unit named in a uses clause.
    std::shared_ptr<Program> parseProgram(const std::function<bool(const std::string &)> &usesUnit);

private:
    // The statements a goto may leave but not enter: loops, protected regions (a try part or an
    // except block, left by undoing them) and sealed blocks (finally, neither left nor entered).
    struct Context
    {
        enum Kind : uint8_t { Loop, Region, Sealed } kind;
        int id;
        bool operator==(const Context &o) const { return id == o.id; }
    };
    struct LabelInfo
    {
        std::string name;
        bool defined = false;
        std::vector<Context> path;
    };
    struct GotoSite
    {
        int label;
        std::vector<Context> path;
        Node *node;
        int line, col;
    };

    struct Frame
    {
        std::unordered_map<std::string, int> labels; // upper-cased name: index in labelInfos
        std::vector<LabelInfo> labelInfos;
        std::vector<GotoSite> gotos;
        RoutineInfo *routine = nullptr; // null for the main block
        int level = 0;
        int nslots = 0;
        int nodes = 0;    // of the statement being parsed, or of declarations outside any
        int maxNodes = 0; // of the largest statement so far
        Symbol *result = nullptr;
        struct LocalInit
        {
            int slot;
            int init; // type init
            int line; // of the declaration, which an allocation failure names
        };
        std::vector<LocalInit> inits;
    };

    // tokens
    void next();
    bool accept(Tok t);
    void expect(Tok t);
    [[noreturn]] void error(const std::string &text) const;
    [[noreturn]] void errorAt(int line, int col, const std::string &text) const;
    std::string identifier();
    const Token &peek2();

    // scopes
    Symbol *declare(const std::string &name, SymKind kind, int line, int col);
    Symbol *lookup(const std::string &upperName);
    Symbol *librarySymbol(const std::string &upperName);
    void openScope() { m_scopes.emplace_back(); }
    void closeScope() { m_scopes.pop_back(); }

    // declarations
    void declarations(bool top);
    void constSection();
    void typeSection();
    void varSection(bool global);
    const Type *type();
    const Type *arrayType();
    const Type *recordType();
    void routine(bool isFunction);
    Signature heading(bool isFunction, std::string &name, int &line, int &col);
    int allocSlot(int n = 1);
    int typeInit(const Type *t);

    // statements
    NodeP compound();
    NodeP statement();
    NodeP statementList(Tok end1, Tok end2 = Tok::Eof);
    static bool startsStatement(Tok t);
    NodeP assignmentOrCall();
    NodeP assignmentOrCallOf(NodeP lhs, int line, int col);
    NodeP ifStatement();
    NodeP whileStatement();
    NodeP repeatStatement();
    NodeP forStatement();
    NodeP caseStatement();
    NodeP tryStatement();
    NodeP raiseStatement();
    NodeP gotoStatement();
    NodeP withStatement();
    // The member of an enclosing with's record or object that the current identifier names, with
    // its selectors; null when it names none.
    NodeP withMember(int line, int col);
    NodeP labelledStatement();
    void labelSection();
    void parameters(Signature &sig);
    const Type *routineType();
    NodeP routineAddress(int line, int col);
    NodeP indirectCall(NodeP callee, int line);
    void resolveGotos(Frame &f);
    void pushContext(Context::Kind k) { m_context.push_back(Context{k, m_nextContext++}); }
    void popContext() { m_context.pop_back(); }
    void emitBody(NodeP body, int procIndex);

    // expressions
    NodeP expression();
    NodeP simpleExpression();
    NodeP term();
    NodeP factor();
    NodeP designator(Symbol *sym, int line, int col);
    NodeP selectors(NodeP base);
    NodeP call(const Signature &sig, CallKind kind, int index, int line, std::vector<NodeP> pre = {});
    int hostImport(HostDecl &h); // the routine's entry in the import table, made on its first call
    // A host routine named like a built-in that takes several forms (Inc, Dec): the built-in
    // parses the call and hands it to the host routine only in the one form its declaration has.
    static bool hostSharesIntrinsic(const Symbol &s, const std::string &upperName);
    std::vector<NodeP> arguments(const Signature &sig, size_t firstParam, int line);
    NodeP intrinsic(const std::string &up, int line, int col, bool &handled);
    NodeP methodOrProperty(NodeP obj, const ClassInfo *cls, int line);
    NodeP setConstructor(const Type *expected);
    NodeP binary(int op, NodeP l, NodeP r, int line);
    static bool evaluationVisible(const Node &n);
    NodeP sign(NodeP t, bool neg);
    NodeP coerce(NodeP e, const Type *to, const char *what = "Type mismatch");
    // A call of a library helper the compiler inserts (Variant conversions and operators).
    NodeP libraryCall(const char *name, std::vector<NodeP> args, int line);
    NodeP variantConversion(NodeP e, const Type *to, const char *what);
    NodeP retypeNode(NodeP x, const Type *t);
    NodeP constInt(int64_t v, const Type *t, int line);
    NodeP constStr(std::string s, int line);
    NodeP node(NK k, const Type *t);
    bool isLValue(const Node &n) const;
    NodeP constExpr(const Type *&t);
    void enter() { if (++m_depth > kMaxNesting) error("Nesting too deep"); }
    void leave() { --m_depth; }
    void extendChain() { if (++m_chain > kMaxChain) error("Expression too long"); }

    static constexpr int kMaxNesting = 1000; // statements, expressions and types, nested
    static constexpr int kMaxChain = 10000;  // binary operators of open chains, e.g. terms of a sum

    Lexer m_lex;
    Token m_tok;
    Token m_ahead;
    bool m_hasAhead = false;
    Profile m_profile;
    std::vector<HostDecl> &m_hosts;
    std::unordered_map<std::string, int> &m_hostIndex;
    std::deque<Type> &m_types;
    std::deque<Signature> &m_sigs;
    std::deque<Symbol> m_symbols;
    std::deque<RoutineInfo> m_routines;
    std::vector<std::unordered_map<std::string, Symbol *>> m_scopes;
    std::unordered_map<std::string, Symbol *> m_libCache;
    std::vector<Frame> m_frames;
    std::shared_ptr<Program> m_prog;
    int m_depth = 0;
    int m_chain = 0;
    int m_callCol = 1; // column of the routine name being called, for argument errors
    int m_loopDepth = 0;
    struct WithBase
    {
        const Type *type; // record or class
        int slot, level;  // a record's address, or the object reference
    };
    std::vector<WithBase> m_with; // innermost last
    std::vector<Context> m_context; // enclosing loops and blocks of the statement being parsed
    int m_nextContext = 0;
    int m_exceptDepth = 0;
    std::vector<NodeP> m_pendingInits; // initialised variables of the frame being parsed
};

} // namespace qo::script
