// SPDX-License-Identifier: GPL-3.0-or-later
// The SYSTEM unit's table: types, constants, routines and classes, built once per process.
#include "scripting/engine/library_builder.h"

#include "scripting/engine/lexer.h"

#include <cctype>
#include <stdexcept>

namespace qo::script {

// Builds the table of types, constants, classes and native routines, and answers lookups in it.
// The Library constructor drives a LibraryBuilder, which parses each declaration and appends a
// Native; the position in m_natives is the number by which methods, properties and name maps refer
// to a routine. Types must be registered before a declaration names them, because parsing resolves
// them through the table being filled. Names are stored in upper case and lookups expect them so,
// except for hidden helpers, which match exactly. library() hands the finished table out as const.
std::string upper(std::string_view s)
{
    std::string u(s);
    for (char &c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Walks from this class to its ancestors, so a method of a derived class hides one of the same
// name above it. The name must already be in upper case. The pointer leads into the methods vector
// and would dangle if a method were added to that class later.
const MethodDef *ClassInfo::findMethod(std::string_view up) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        for (const MethodDef &m : c->methods)
            if (m.upper == up) return &m;
    return nullptr;
}

const PropDef *ClassInfo::findProp(std::string_view up) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        for (const PropDef &p : c->props)
            if (p.upper == up) return &p;
    return nullptr;
}

// The nearest class with a flagged property wins, so a derived class can replace the default it
// inherits.
const PropDef *ClassInfo::defaultProp() const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        for (const PropDef &p : c->props)
            if (p.isDefault) return &p;
    return nullptr;
}

// A class counts as inheriting from itself. Classes are compared by address, which works because
// each one has a single ClassInfo in the library.
bool ClassInfo::inherits(const ClassInfo *other) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c == other) return true;
    return false;
}

// decl = ( "procedure" | "function" ) ident [ "(" params { ";" params } ")" ] [ ":" type ] [ ";" ]
// params = [ "var" | "const" ] ident { "," ident } ":" ( ident | "array" "of" ( ident | "const" ) )
std::optional<Signature> parseSignature(std::string_view text, TypeResolver resolve, const void *ctx,
                                        std::string &error, int &errCol)
{
    Lexer lex(text);
    Token t = lex.next();
    // Captures t by reference, so the reported column is that of the token being looked at when
    // the failure occurs.
    auto fail = [&](const std::string &e) {
        error = e;
        errCol = t.col;
        return std::optional<Signature>();
    };
    auto isWord = [&](Tok k) { return t.kind == k; };
    bool isFunction;
    if (isWord(Tok::Function)) isFunction = true;
    else if (isWord(Tok::Procedure)) isFunction = false;
    else return fail("'procedure' or 'function' expected");
    t = lex.next();
    if (t.kind != Tok::Ident) return fail("identifier expected");
    Signature sig;
    sig.name = t.text;
    t = lex.next();
    // On success t has moved past the type. On failure it stays on the token that did not fit, so
    // that fail reports the right column.
    auto typeName = [&](const Type *&out) -> bool {
        if (t.kind == Tok::Array) {
            t = lex.next();
            if (t.kind != Tok::Of) return false;
            t = lex.next();
            if (t.kind == Tok::Const) {
                out = &basicTypes().tArrayOfConst;
                t = lex.next();
                return true;
            }
            return false; // open arrays of a type are not offered to the host
        }
        if (t.kind != Tok::Ident) return false;
        out = resolve(upper(t.text), ctx);
        if (!out) return false;
        t = lex.next();
        return true;
    };
    if (t.kind == Tok::LParen) {
        t = lex.next();
        if (t.kind != Tok::RParen) {
            for (;;) {
                ParamMode mode = ParamMode::Value;
                if (t.kind == Tok::Var) { mode = ParamMode::Var; t = lex.next(); }
                else if (t.kind == Tok::Const) { mode = ParamMode::Const; t = lex.next(); }
                else if (t.kind == Tok::Ident && upper(t.text) == "OUT") {
                    // "out" marks a parameter passed by reference unless it is itself the name
                    Lexer probe = lex;
                    // Looks ahead on a copy of the lexer, leaving lex and t in place. In 'out X:
                    // Integer' a name follows, so out is a modifier; in 'Out: Integer' a colon
                    // follows, so it is the parameter's name.
                    if (probe.next().kind == Tok::Ident) { mode = ParamMode::Var; t = lex.next(); }
                }
                // The names wait here because their type comes after them: 'A, B: Integer' yields
                // two parameters with the same type and mode.
                std::vector<std::string> names;
                for (;;) {
                    if (t.kind != Tok::Ident) return fail("identifier expected");
                    names.push_back(t.text);
                    t = lex.next();
                    if (t.kind != Tok::Comma) break;
                    t = lex.next();
                }
                if (t.kind != Tok::Colon) return fail("':' expected");
                t = lex.next();
                const Type *pt = nullptr;
                if (!typeName(pt)) return fail("unknown type");
                for (auto &n : names) sig.params.push_back(Param{n, pt, mode});
                // Another parameter must follow the semicolon, so a ';' right before ')' fails
                // with 'identifier expected'.
                if (t.kind == Tok::Semi) { t = lex.next(); continue; }
                break;
            }
        }
        if (t.kind != Tok::RParen) return fail("')' expected");
        t = lex.next();
    }
    // A result type is read only for functions; on a procedure the colon is left over and fails
    // the end check below.
    if (isFunction) {
        if (t.kind != Tok::Colon) return fail("':' expected");
        t = lex.next();
        if (!typeName(sig.result)) return fail("unknown type");
    }
    if (t.kind == Tok::Semi) t = lex.next();
    if (t.kind != Tok::Eof) return fail("end of declaration expected");
    return sig;
}

namespace {
// A plain function, since TypeResolver is a function pointer and cannot carry the library itself;
// it arrives as ctx.
const Type *resolveInLibrary(std::string_view up, const void *ctx)
{
    return static_cast<const Library *>(ctx)->findType(up);
}
} // namespace

Signature LibraryBuilder::parse(const char *decl)
{
    std::string err;
    int col = 0;
    auto s = parseSignature(decl, &resolveInLibrary, &lib, err, col);
    // Declarations are fixed text in the program, so a bad one is a programming error and stops
    // the building of the table.
    if (!s) throw std::logic_error(std::string("library declaration: ") + decl + ": " + err);
    return *s;
}

int LibraryBuilder::add(const char *decl, NativeFn fn, bool files)
{
    Native n{parse(decl), fn, files};
    // The size before push_back is the index the new entry will get. Registering a name again
    // redirects it to the newer routine, while the older entry keeps its number.
    lib.m_free[upper(n.sig.name)] = int(lib.m_natives.size());
    lib.m_natives.push_back(std::move(n));
    return int(lib.m_natives.size()) - 1;
}

int LibraryBuilder::hidden(const char *name, const char *decl, NativeFn fn)
{
    // The name is stored as given, without upper, so findHidden must be asked with the same
    // spelling.
    lib.m_hidden[name] = int(lib.m_natives.size());
    lib.m_natives.push_back(Native{parse(decl), fn, false});
    return int(lib.m_natives.size()) - 1;
}

ClassInfo *LibraryBuilder::cls(const char *name, ClassInfo *parent, bool files)
{
    // Class and type records live in deques, whose emplace_back leaves earlier elements in place;
    // the raw pointers kept in the maps and in the records depend on that. The library owns both,
    // and callers only borrow the returned pointer.
    ClassInfo &c = lib.m_classStore.emplace_back();
    c.name = name;
    c.parent = parent;
    c.files = files;
    Type &t = lib.m_typeStore.emplace_back();
    t.kind = TK::Class;
    t.name = name;
    t.cls = &c;
    c.type = &t;
    lib.m_classes[upper(name)] = &c;
    // Entering the class as a type too lets later declarations use its name for parameters and
    // results.
    lib.m_types[upper(name)] = &t;
    return &c;
}

int LibraryBuilder::method(ClassInfo *c, const char *decl, NativeFn fn, bool files)
{
    Signature s = parse(decl);
    // Self becomes the first parameter, so the native finds the instance in args[0] and the first
    // declared parameter in args[1].
    s.params.insert(s.params.begin(), Param{"Self", c->type, ParamMode::Value});
    // The name is read here, before the signature is moved into the table below.
    c->methods.push_back(MethodDef{upper(s.name), int(lib.m_natives.size()), false});
    lib.m_natives.push_back(Native{std::move(s), fn, files || c->files});
    return int(lib.m_natives.size()) - 1;
}

int LibraryBuilder::ctor(ClassInfo *c, const char *decl, NativeFn fn, bool files)
{
    Signature s = parse(decl);
    // The class becomes the result whatever the declaration says. No Self is added, so declared
    // arguments start at args[0].
    s.result = c->type;
    c->methods.push_back(MethodDef{upper(s.name), int(lib.m_natives.size()), true});
    lib.m_natives.push_back(Native{std::move(s), fn, files || c->files});
    return int(lib.m_natives.size()) - 1;
}

void LibraryBuilder::prop(ClassInfo *c, const char *name, const char *type, const char *indexType, NativeFn get,
                          NativeFn set, bool isDefault)
{
    PropDef p;
    p.upper = upper(name);
    // Both type names must be registered beforehand, since findType gives null for an unknown one.
    p.type = lib.findType(upper(type));
    p.index = indexType ? lib.findType(upper(indexType)) : nullptr;
    p.isDefault = isDefault;
    Signature gs;
    // The accessors are built without parsing. An indexed Strings property gets GetStrings(Self,
    // Index) and SetStrings(Self, Index, Value). They are entered in m_natives only, so findNative
    // does not find them and they are reached through the PropDef.
    gs.name = std::string("Get") + name;
    gs.params.push_back(Param{"Self", c->type, ParamMode::Value});
    if (p.index) gs.params.push_back(Param{"Index", p.index, ParamMode::Value});
    gs.result = p.type;
    p.getter = int(lib.m_natives.size());
    lib.m_natives.push_back(Native{gs, get, false});
    // Without a set function the setter keeps its default of -1, which marks the property as
    // having none.
    if (set) {
        Signature ss = gs;
        ss.name = std::string("Set") + name;
        ss.result = nullptr;
        ss.params.push_back(Param{"Value", p.type, ParamMode::Value});
        p.setter = int(lib.m_natives.size());
        lib.m_natives.push_back(Native{ss, set, false});
    }
    c->props.push_back(std::move(p));
}

void LibraryBuilder::constant(const char *name, const Type *t, int64_t v)
{
    lib.m_consts[upper(name)] = LibConst{t, v, 0};
}

void LibraryBuilder::type(const char *name, const Type *t) { lib.m_types[upper(name)] = t; }

void LibraryBuilder::enumeration(const char *name, std::initializer_list<const char *> values)
{
    // The record must keep its address, as the type map and every constant below point to it.
    Type &t = lib.m_typeStore.emplace_back();
    t.kind = TK::Enum;
    t.name = name;
    for (const char *v : values) t.enumNames.push_back(v);
    t.low = 0;
    // Values count from 0, so three names give the range 0 to 2, and each name also becomes a
    // constant of this type.
    t.high = int64_t(values.size()) - 1;
    type(name, &t);
    int64_t i = 0;
    for (const char *v : values) constant(v, &t, i++);
}

Library::Library()
{
    const BasicTypes &bt = basicTypes();
    LibraryBuilder b{*this};
    // The basic types come first because every declaration parsed by the register calls below
    // looks its types up here. Several names may share one Type, so Integer and LongInt are the
    // same type to the compiler.
    b.type("Integer", &bt.tInteger);
    b.type("LongInt", &bt.tInteger);
    b.type("Cardinal", &bt.tCardinal);
    b.type("LongWord", &bt.tCardinal);
    b.type("DWord", &bt.tCardinal);
    b.type("Int64", &bt.tInt64);
    b.type("Byte", &bt.tByte);
    b.type("Word", &bt.tWord);
    b.type("ShortInt", &bt.tShortInt);
    b.type("SmallInt", &bt.tSmallInt);
    b.type("Boolean", &bt.tBoolean);
    b.type("Char", &bt.tChar);
    b.type("AnsiChar", &bt.tChar);
    b.type("Double", &bt.tDouble);
    b.type("Real", &bt.tDouble);
    b.type("Extended", &bt.tDouble);
    // Shares the Double type, so a Single is not narrowed to 32 bits.
    b.type("Single", &bt.tDouble);
    b.type("TDateTime", &bt.tDouble);
    b.type("String", &bt.tString);
    b.type("AnsiString", &bt.tString);
    b.type("ShortString", &bt.tString);
    b.type("WideString", &bt.tString);
    b.type("UnicodeString", &bt.tString);
    b.type("WideChar", &bt.tChar);
    // Holds the 64 bits; UInt64ToStr and StrToUInt64 read and write them unsigned.
    b.type("UInt64", &bt.tInt64);
    b.type("Variant", &bt.tVariant);
    b.type("OleVariant", &bt.tVariant);
    b.constant("True", &bt.tBoolean, 1);
    b.constant("False", &bt.tBoolean, 0);
    b.constant("MaxInt", &bt.tInteger, INT32_MAX);
    registerNumbers(b);
    registerStrings(b);
    registerFormat(b);
    registerDates(b);
    registerClasses(b);
    registerVariants(b);
}

int Library::findNative(std::string_view up) const
{
    // Finds free routines only and gives -1 for an unknown name; hidden helpers, methods and
    // accessors are not in this map.
    auto it = m_free.find(std::string(up));
    return it == m_free.end() ? -1 : it->second;
}

int Library::findHidden(std::string_view name) const
{
    auto it = m_hidden.find(std::string(name));
    // Throws instead of returning -1, as a missing helper is a fault in the program and not in a
    // script.
    if (it == m_hidden.end()) throw std::logic_error("missing library helper " + std::string(name));
    return it->second;
}

const Type *Library::findType(std::string_view up) const
{
    auto it = m_types.find(std::string(up));
    return it == m_types.end() ? nullptr : it->second;
}

const LibConst *Library::findConst(std::string_view up) const
{
    auto it = m_consts.find(std::string(up));
    // Points into the map. Its elements do not move when it grows, and the shared library is const
    // once built.
    return it == m_consts.end() ? nullptr : &it->second;
}

const ClassInfo *Library::findClass(std::string_view up) const
{
    auto it = m_classes.find(std::string(up));
    return it == m_classes.end() ? nullptr : it->second;
}

const Library &library()
{
    // Built on the first call; C++ makes other threads wait until it is complete. If the
    // constructor throws, the next call tries again.
    static const Library lib;
    return lib;
}

// Tests whether n bytes fit without keeping the charge. If charge throws, credit is not reached
// and the caller stops before it allocates; otherwise the balance is unchanged, and the lasting
// charge is left to the object that will hold the bytes.
void reserveBytes(RunState &rt, size_t n)
{
    rt.budget().charge(n);
    rt.budget().credit(n);
}

} // namespace qo::script
