// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled form: routines' bytecode with line tables, constants, array descriptors, default
// builders for static arrays and records, and the import table of host routines. Immutable after
// the compile; holds no pointer into the compiler, so it outlives it and is shared between threads.
#pragma once

#include "scripting/engine/const_divisor.h"
#include "scripting/engine/engine.h"
#include "scripting/engine/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qo::script {

struct Proc
{
    std::string name;
    int nparams = 0;     // arguments the caller pushes
    int nslots = 0;      // params, result, locals and temporaries
    bool isFunction = false;
    int maxStack = 16;   // operand slots the body may use beyond nslots
    int level = 0;       // 0 main block, 1 top-level routine, deeper when nested
    std::vector<uint32_t> code;
    std::vector<int32_t> lines; // source line of each code word
};

struct Constant
{
    enum class Kind : uint8_t { Int, Real, Str } kind = Kind::Int;
    int64_t i = 0;
    double d = 0;
    std::string s;
};

// Bounds of a static array, indexed by Idx/IdxA.
struct ArrayInfo
{
    int64_t low = 0;
    int64_t count = 0;
};

// How to build the default of a static array or record: count elements, each built by elemInit
// (-1: a zero scalar or null reference). Records use one init per field.
struct TypeInit
{
    bool record = false;
    int64_t count = 0;
    int elemInit = -1;
    std::vector<int> fieldInits;
};

// A host routine the program calls: bound by name at load.
struct Import
{
    std::string name;        // as declared
    std::vector<TK> params;  // parameter kinds, for narrowing writes to var parameters
    std::vector<bool> byRef;
    bool hasResult = false;
    TK result = TK::Void;
};

class Program
{
public:
    std::vector<Proc> procs;       // [0] is the main block
    std::vector<Constant> constants;
    std::vector<ArrayInfo> arrays;
    std::vector<TypeInit> inits;
    std::vector<Import> imports;
    std::vector<ConstDivisor> divisors; // constant divisors of DivIKR, DivLKR, ModLKR
    int nglobals = 0;
    std::vector<std::pair<int, int>> globalInits; // slot, type init
    bool usesFiles = false; // calls a file routine of the class library
    Profile profile = Profile::Full;
};

} // namespace qo::script
