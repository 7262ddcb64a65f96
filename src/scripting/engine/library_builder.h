// SPDX-License-Identifier: GPL-3.0-or-later
// Internal: how the library files register their routines and classes, and helpers natives share.
#pragma once

#include "scripting/engine/library.h"
#include "scripting/engine/vm.h"

#include <initializer_list>
#include <string>

namespace qo::script {

struct LibraryBuilder
{
    Library &lib;
    // Registers a free routine by declaration text.
    int add(const char *decl, NativeFn fn, bool files = false);
    // A helper the compiler calls by name (Length of a string, SetLength of an array...).
    int hidden(const char *name, const char *decl, NativeFn fn);
    ClassInfo *cls(const char *name, ClassInfo *parent, bool files = false);
    // Declaration without Self; Self is added first for methods.
    int method(ClassInfo *c, const char *decl, NativeFn fn, bool files = false);
    int ctor(ClassInfo *c, const char *decl, NativeFn fn, bool files = false);
    void prop(ClassInfo *c, const char *name, const char *type, const char *indexType, NativeFn get,
              NativeFn set, bool isDefault = false);
    void constant(const char *name, const Type *t, int64_t v);
    void type(const char *name, const Type *t);
    // An enumeration type and its values as constants, in order from 0.
    void enumeration(const char *name, std::initializer_list<const char *> values);
    Signature parse(const char *decl);
};

void registerStrings(LibraryBuilder &b);
void registerNumbers(LibraryBuilder &b);
void registerDates(LibraryBuilder &b);
void registerFormat(LibraryBuilder &b);
void registerClasses(LibraryBuilder &b);
void registerVariants(LibraryBuilder &b);

// Argument access for natives.
inline int64_t argInt(Value *a, size_t i) { return a[i].i; }
inline double argReal(Value *a, size_t i) { return a[i].d; }
inline std::string_view argStr(Value *a, size_t i) { return strOf(a[i]); }
inline Value &argVar(Value *a, size_t i) { return *a[i].addr; }

// Charges n bytes before building a string of that size; throws "Out of memory".
void reserveBytes(RunState &rt, size_t n);

std::string formatFloat(double d);
// The whole text as a 64-bit decimal or $hex integer, blanks around allowed.
bool parseInt64(std::string_view s, int64_t &out, bool isUnsigned);
std::string formatString(RunState &rt, std::string_view fmt, const Value &args);

} // namespace qo::script
