// SPDX-License-Identifier: GPL-3.0-or-later
// Constructs of the dialect that scripts written for other hosts rely on: each table holds small
// programs and what they give, rendered as the printed lines, then "error: <text> at <line>" for a
// run-time error, or "compile: <first message>" for a program that does not compile.
#include "script_harness.h"

#include <gtest/gtest.h>

namespace qo::script::test {
namespace {

struct Case
{
    const char *name;
    const char *source;
    const char *expected;
};

std::string render(const Outcome &o)
{
    if (!o.compiled) return "compile: " + o.firstMessage;
    std::string s = o.output;
    if (o.error) s += "error: " + o.error->text() + " at " + std::to_string(o.error->line);
    return s;
}

class Dialect : public ::testing::TestWithParam<Case>
{
};

TEST_P(Dialect, GivesExpectedOutcome)
{
    Harness h;
    EXPECT_EQ(render(h.run(GetParam().source)), GetParam().expected);
}

auto caseName = [](const auto &i) { return std::string(i.param.name); };

const Case kExceptionKinds[] = {
    {"CustomErrorCaught",
     "begin try RaiseException(erCustomError, 'boom'); except\n"
     "if ExceptionType = erCustomError then Print('custom ' + ExceptionParam); end; end.",
     "custom boom\n"},
    {"CustomErrorUncaught", "begin Print('a');\nRaiseException(erCustomError, 'gone'); Print('b'); end.",
     "a\nerror: gone at 2"},
    {"DivisionReportsItsKind",
     "var Z: Integer; begin Z := 0; try Z := 10 div Z; except\n"
     "if ExceptionType = ErDivideByZero then Print('div ' + IntToStr(Ord(ExceptionType))); end; end.",
     "div 15\n"},
    {"BadIndexReportsItsKind",
     "var A: array[1..3] of Integer; I: Integer; begin I := 4; try A[I] := 1; except\n"
     "if ExceptionType = ErOutOfRange then Print('range'); end; end.",
     "range\n"},
    {"NilObjectReportsItsKind",
     "var L: TStringList; begin try L.Add('x'); except if ExceptionType = erNullPointerException then Print('nil'); end; end.",
     "nil\n"},
    {"RaisedObjectIsAnException",
     "begin try raise Exception.Create('obj'); except if ExceptionType = erException then Print(ExceptionParam); end; end.",
     "obj\n"},
    {"NoErrorOutsideHandler", "begin if ExceptionType = ErNoError then Print('none'); end.", "none\n"},
    {"KindsInDeclaredOrder",
     "begin Print(IntToStr(Ord(ErNoError)) + ' ' + IntToStr(Ord(erCannotImport)) + ' ' + IntToStr(Ord(ErTypeMismatch)) + ' ' +\n"
     "IntToStr(Ord(erOutOfMemory)) + ' ' + IntToStr(Ord(erCustomError))); end.",
     "0 1 12 19 24\n"},
    {"ExceptionToStringOfKinds",
     "begin Print(ExceptionToString(erCustomError, 'mine')); Print(ExceptionToString(ErDivideByZero, ''));\n"
     "Print(ExceptionToString(erException, 'ex')); end.",
     "mine\nDivision by zero\nex\n"},
    {"RaisedEngineKindIsCaughtAsThatKind",
     "begin try RaiseException(ErDivideByZero, ''); except if ExceptionType = ErDivideByZero then\n"
     "Print(ExceptionToString(ExceptionType, ExceptionParam)); end; end.",
     "Division by zero\n"},
    {"IntegerIsNotAKind", "begin\nRaiseException(1, 'x'); end.", "compile: [Error] (2:16): Type mismatch"},
    {"KindIsNotAnInteger", "var I: Integer; begin\nI := ExceptionType; end.", "compile: [Error] (2:19): Type mismatch"},
};
INSTANTIATE_TEST_SUITE_P(ExceptionKinds, Dialect, ::testing::ValuesIn(kExceptionKinds), caseName);

} // namespace
} // namespace qo::script::test
