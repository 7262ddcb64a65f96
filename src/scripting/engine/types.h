// SPDX-License-Identifier: GPL-3.0-or-later
// Compile-time types of the dialect. Every expression's type is fixed when it is parsed, so the VM
// never tests a type: the emitter picks the typed opcode instead.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qo::script {

enum class TK : uint8_t {
    Void,
    // ordinals, all held in Value::i
    Integer, Cardinal, Int64, Byte, Word, ShortInt, SmallInt, Boolean, Char, Enum,
    Double,
    String,
    StaticArray, DynArray, OpenArray, ArrayOfConst,
    Record, Set, Class, Nil,
    Routine, // a procedural value: the script routine's index + 1 in Value::i, 0 for nil
    Variant, // a reference to an immutable tagged value; null is Unassigned
};

struct ClassInfo;
struct Type;
struct Signature;

struct Field
{
    std::string upper;
    std::string name;
    const Type *type;
};

struct Type
{
    TK kind = TK::Void;
    std::string name;
    int64_t low = 0, high = -1;   // array index bounds, enum and subrange limits
    const Type *elem = nullptr;    // array element, set base
    const Type *index = nullptr;   // static array index type
    std::vector<Field> fields;     // records
    std::vector<std::string> enumNames;
    const ClassInfo *cls = nullptr;
    const Signature *sig = nullptr; // procedural types

    bool isOrdinal() const { return kind >= TK::Integer && kind <= TK::Enum; }
    bool isInteger() const { return kind >= TK::Integer && kind <= TK::SmallInt; }
    bool isNumeric() const { return isInteger() || kind == TK::Double; }
    bool isStringLike() const { return kind == TK::String || kind == TK::Char; }
    // Holds its payload in Value::r (needs a default built at frame entry when COW).
    bool isValueAggregate() const { return kind == TK::StaticArray || kind == TK::Record; }
    int64_t count() const { return high - low + 1; }
};

// Built-in named types; shared, immutable.
struct BasicTypes
{
    Type tVoid, tInteger, tCardinal, tInt64, tByte, tWord, tShortInt, tSmallInt, tBoolean, tChar,
        tDouble, tString, tNil, tArrayOfConst, tCharSet, tByteSet, tVariant;
    BasicTypes();
};
const BasicTypes &basicTypes();

// Lowest and highest value of an ordinal type.
int64_t ordLow(const Type *t);
int64_t ordHigh(const Type *t);

enum class ParamMode : uint8_t { Value, Var, Const };

struct Param
{
    std::string name;
    const Type *type;
    ParamMode mode = ParamMode::Value;
};

struct Signature
{
    std::string name;
    std::vector<Param> params;
    const Type *result = nullptr; // null for a procedure
};

bool sameType(const Type *a, const Type *b);
// Parameters (modes and types) and result alike: a routine fits a procedural type of that form.
bool sameSignature(const Signature &a, const Signature &b);
std::string typeName(const Type *t);

} // namespace qo::script
