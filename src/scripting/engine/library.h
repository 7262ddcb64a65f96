// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own SYSTEM unit: standard types, constants, native routines (strings, numbers,
// dates, Format, exceptions) and the class library, declared by text and parsed once per process
// into one immutable table that every compiler and run shares.
#pragma once

#include "scripting/engine/types.h"
#include "scripting/engine/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qo::script {

class RunState;
using NativeFn = void (*)(RunState &rt, Value *args, Value &result);

struct Native
{
    Signature sig;     // methods and property accessors take Self first
    NativeFn fn = nullptr;
    bool files = false; // touches the file system: absent from the room profile
};

struct MethodDef
{
    std::string upper;
    int native = -1;
    bool ctor = false; // called on the class; creates the instance
};

struct PropDef
{
    std::string upper;
    const Type *type = nullptr;
    const Type *index = nullptr; // indexed property (Strings[I], Values[Name])
    int getter = -1, setter = -1;
    bool isDefault = false;
};

struct ClassInfo
{
    std::string name;
    const ClassInfo *parent = nullptr;
    Type *type = nullptr;
    std::vector<MethodDef> methods;
    std::vector<PropDef> props;
    bool files = false;
    const MethodDef *findMethod(std::string_view upper) const;
    const PropDef *findProp(std::string_view upper) const;
    const PropDef *defaultProp() const;
    bool inherits(const ClassInfo *other) const;
};

struct LibConst
{
    const Type *type;
    int64_t i = 0;
    double d = 0;
};

// Parses "Procedure X(A, B : Integer; Var S : String)" or "Function F : String;" (final ";"
// optional). Types resolve through resolve(upper name). Sets error to a message on failure.
using TypeResolver = const Type *(*)(std::string_view upper, const void *ctx);
std::optional<Signature> parseSignature(std::string_view text, TypeResolver resolve,
                                        const void *ctx, std::string &error, int &errCol);

class Library
{
public:
    Library();
    const Native &native(int i) const { return m_natives[size_t(i)]; }
    int nativeCount() const { return int(m_natives.size()); }
    int findNative(std::string_view upper) const;   // free routines only
    int findHidden(std::string_view name) const;    // helpers the compiler calls by their own name
    const Type *findType(std::string_view upper) const;
    const LibConst *findConst(std::string_view upper) const;
    const ClassInfo *findClass(std::string_view upper) const;

private:
    friend struct LibraryBuilder;
    std::vector<Native> m_natives;
    std::unordered_map<std::string, int> m_free;
    std::unordered_map<std::string, int> m_hidden;
    std::unordered_map<std::string, const Type *> m_types;
    std::unordered_map<std::string, LibConst> m_consts;
    std::unordered_map<std::string, ClassInfo *> m_classes;
    std::deque<Type> m_typeStore;
    std::deque<ClassInfo> m_classStore;
};

const Library &library();

std::string upper(std::string_view s);
// Message of an Exception instance (raise passes it on as the error's parameter).
std::string exceptionMessage(HeapObj *obj);

} // namespace qo::script
