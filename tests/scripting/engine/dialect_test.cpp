// SPDX-License-Identifier: GPL-3.0-or-later
// Constructs of the dialect that scripts written for other hosts rely on: each table holds small
// programs and what they give, rendered as the printed lines, then "error: <text> at <line>" for a
// run-time error, or "compile: <first message>" for a program that does not compile.
#include "script_harness.h"

#include <gtest/gtest.h>

namespace qo::script::test {
namespace {

using Case = ProgramCase;

// Shared by all the tables below: each one is instantiated under its own prefix, so a failure
// names the table and the row. The class holds no state.
class Dialect : public ::testing::TestWithParam<Case>
{
};

TEST_P(Dialect, GivesExpectedOutcome)
{
    // Each program gets its own harness, so variables, handlers and output can't leak from one row
    // into the next.
    Harness h;
    EXPECT_EQ(renderOutcome(h.run(GetParam().source)), GetParam().expected);
}

// Turns the row's name into the last part of the test's name. Names have to be unique within a
// table, while two tables may share one, since the prefix differs.
auto caseName = [](const auto &i) { return std::string(i.param.name); };

// ExceptionType is a value of an enumerated type and not an Integer, so mixing the two is refused
// in both directions. Ord gives its number: ErDivideByZero is 15, and the KindsInDeclaredOrder row
// fixes five others, so a kind inserted in the middle would break scripts that use the numbers.
// Errors of the engine and kinds raised by the script are caught the same way. In
// KindIsNotAnInteger the name starts in column 6 and ends in 18, and the mismatch is reported at
// the semicolon in 19.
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
// A table runs only through a line like this one; a new table without it would compile, but its
// rows would never be tested.
INSTANTIATE_TEST_SUITE_P(ExceptionKinds, Dialect, ::testing::ValuesIn(kExceptionKinds), caseName);

// The operands decide the kind of division, not the variable that takes the result. Two integers
// give an integer cut toward zero: 7 / 2 is 3 even when stored in a Double, and -7 / 2 is -3, not
// -4. One real operand on either side is enough for a real result, so 7.0 / 2 is 3.5, and so is a
// Double that holds a whole number, as 10 / E with E = 4 gives 2.5. A constant zero divisor is
// found by the compiler and reported at the token after the 0, in column 21; a variable one fails
// when the line runs.
const Case kIntegerSlash[] = {
    {"IntoInteger", "var W, X: Integer; begin W := 7; X := W / 2; Print(IntToStr(X)); end.", "3\n"},
    {"ConstantsCompare", "begin if 10 / 4 = 2 then Print('int') else Print('real'); end.", "int\n"},
    {"TruncatesTowardZero", "var A: Integer; begin A := -7; Print(IntToStr(A / 2)); end.", "-3\n"},
    {"IntoDoubleStaysTruncated", "var D: Double; I: Integer; begin I := 7; D := I / 2; Print(FloatToStr(D)); end.", "3\n"},
    {"RealOnLeft", "var D: Double; I: Integer; begin I := 2; D := 7.0 / I; Print(FloatToStr(D)); end.", "3.5\n"},
    {"RealOnRight", "var D, E: Double; begin E := 4; D := 10 / E; Print(FloatToStr(D)); end.", "2.5\n"},
    {"Int64Operands", "var L: Int64; begin L := 10000000000; Print(IntToStr(L / 3)); end.", "3333333333\n"},
    {"ByZeroAtRunTime", "var Z: Integer; begin Z := 0;\nPrint(IntToStr(5 / Z)); end.", "error: Division by zero at 2"},
    {"ByZeroConstant", "begin\nPrint(IntToStr(5 / 0)); end.", "compile: [Error] (2:21): Division by zero"},
};
INSTANTIATE_TEST_SUITE_P(IntegerSlash, Dialect, ::testing::ValuesIn(kIntegerSlash), caseName);

const Case kCompleteBoolean[] = {
    {"AndRunsRightCall",
     "function T(S: String): Boolean; begin Print(S); Result := True; end;\n"
     "begin if False and T('and') then Print('x'); end.",
     "and\n"},
    {"OrRunsRightCall",
     "function T(S: String): Boolean; begin Print(S); Result := False; end;\n"
     "begin if True or T('or') then Print('y'); end.",
     "or\ny\n"},
    {"InAssignment",
     "var B: Boolean; function T: Boolean; begin Print('t'); Result := True; end;\n"
     "begin B := (1 > 2) and T; if not B then Print('false'); end.",
     "t\nfalse\n"},
    {"InWhileCondition",
     "var I: Integer; function Count: Boolean; begin Print('c'); Result := True; end;\n"
     "begin I := 0; while (I < 2) and Count do I := I + 1; end.",
     "c\nc\nc\n"},
    {"RightIndexIsChecked",
     "var A: array[1..3] of Integer; I: Integer;\n"
     "begin I := 4; if (I <= 3) and\n(A[I] = 0) then Print('x'); end.",
     "error: Out of range: 4 at 3"},
    {"PlainOperandsStillDecide",
     "var I, J: Integer; begin I := 1; J := 2; if (I = 1) and (J = 2) then Print('both'); if (I = 0) or (J = 2) then Print('one'); end.",
     "both\none\n"},
};
INSTANTIATE_TEST_SUITE_P(CompleteBoolean, Dialect, ::testing::ValuesIn(kCompleteBoolean), caseName);

// A semicolon may be left out after a call or an assignment when the next token can start a
// statement, on the same line or the next one. After a compound or an if statement it is still
// needed, and the error stands at the token that follows. A number can't start a statement, so I
// := 1 followed by 2 is refused rather than read as two statements. The expression has to end
// cleanly first: in I := 2 Print(...) the assignment stops at the 2.
const Case kSeparators[] = {
    {"CallThenCall", "begin Print('a') Print('b'); end.", "a\nb\n"},
    {"AssignmentThenCall", "var I: Integer; begin I := 2 Print(IntToStr(I)) end.", "2\n"},
    {"CallThenCompound", "begin Print('a') begin Print('b') end; end.", "a\nb\n"},
    {"CallThenIf", "var I: Integer; begin I := 1 if I = 1 then Print('one'); end.", "one\n"},
    {"AcrossLines", "var S: String;\nbegin\nS := 'x'\nS := S + 'y'\nPrint(S)\nend.", "xy\n"},
    {"InRepeat", "var I: Integer; begin I := 0; repeat I := I + 1 Print(IntToStr(I)) until I = 2; end.", "1\n2\n"},
    {"AfterCompoundStillNeeded", "begin begin Print('a') end\nPrint('b'); end.",
     "compile: [Error] (2:1): ';' expected but 'Print' found"},
    {"AfterIfStillNeeded", "var I: Integer; begin if I = 0 then I := 1 else I := 2\nPrint('b'); end.",
     "compile: [Error] (2:1): ';' expected but 'Print' found"},
    {"TwoExpressionsNotAStatement", "var I: Integer; begin I := 1\n2; end.",
     "compile: [Error] (2:1): ';' expected but number found"},
};
INSTANTIATE_TEST_SUITE_P(Separators, Dialect, ::testing::ValuesIn(kSeparators), caseName);

// The kind held at the moment decides what an operator does. Two texts are joined, but a text
// beside a number is read as a number: '10' + 5 is 15 and 7 + '1' is 8. Slash follows the integer
// rule above, so 7 / 2 is 3 and 7 / 2.0 is 3.5. A real stored in an Integer is rounded, with
// halves going to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. A text that is no number
// fails when the line runs, as ErTypeMismatch, and can be caught.
const Case kVariants[] = {
    {"HoldsEachKind",
     "var V: Variant; begin V := 42; Print(V); V := 2.5; Print(V); V := 'text'; Print(V); V := True; Print(V); end.",
     "42\n2.5\ntext\nTrue\n"},
    {"BackToTypedVariables",
     "var V: Variant; I: Integer; D: Double; S: String; B: Boolean;\n"
     "begin V := '12'; I := V; V := 3; D := V; S := V; V := 1; B := V; Print(IntToStr(I) + ' ' + FloatToStr(D) + ' ' + S);\n"
     "if B then Print('true'); end.",
     "12 3 3\ntrue\n"},
    {"RealRoundsToInteger", "var V: Variant; I: Integer; begin V := 2.5; I := V; Print(IntToStr(I)); V := 3.5; I := V; Print(IntToStr(I)); end.",
     "2\n4\n"},
    {"AddAcrossKinds",
     "var V, W: Variant; begin V := 1; W := 2; Print(V + W); W := 0.5; Print(V + W); V := 'a'; W := 'b'; Print(V + W);\n"
     "V := '10'; W := 5; Print(V + W); V := 7; Print(V + '1'); end.",
     "3\n1.5\nab\n15\n8\n"},
    {"ArithmeticOperators",
     "var V: Variant; begin V := 7; Print(V * 2); Print(V - 10); Print(V / 2); Print(V div 2); Print(V mod 4); Print(-V); Print(V / 2.0); end.",
     "14\n-3\n3\n3\n3\n-7\n3.5\n"},
    {"Comparisons",
     "var V, W: Variant; begin V := 3; W := 3.0; if V = W then Print('eq'); V := 'abc'; W := 'abd'; if V < W then Print('lt');\n"
     "V := '5'; if V > 4 then Print('num'); V := 2; if V <> 3 then Print('ne'); end.",
     "eq\nlt\nnum\nne\n"},
    {"NullAndUnassigned",
     "var V: Variant; begin if VarIsEmpty(V) then Print('empty'); if V = Unassigned then Print('unassigned');\n"
     "V := Null; if VarIsNull(V) then Print('null'); if V = Null then Print('null = null'); if not (V = 1) then Print('null <> 1');\n"
     "V := V + 1; if VarIsNull(V) then Print('still null'); Print('[' + VarToStr(V) + ']'); end.",
     "empty\nunassigned\nnull\nnull = null\nnull <> 1\nstill null\n[]\n"},
    {"UnassignedConverts", "var V: Variant; I: Integer; S: String; begin I := V; S := V; Print(IntToStr(I) + '[' + S + ']'); Print(V + 1); end.",
     "0[]\n1\n"},
    {"VarTypeCodes",
     "var V: Variant; begin Print(IntToStr(VarType(V))); V := Null; Print(IntToStr(VarType(V))); V := 1; Print(IntToStr(VarType(V)));\n"
     "V := 1.5; Print(IntToStr(VarType(V))); V := 's'; if VarType(V) = varString then Print('string');\n"
     "V := False; if VarType(V) = varBoolean then Print('boolean'); V := 10000000000; if VarType(V) = varInt64 then Print('int64'); end.",
     "0\n1\n3\n5\nstring\nboolean\nint64\n"},
    {"ParametersAndResults",
     "function Twice(V: Variant): Variant; begin Result := V + V; end;\n"
     "procedure SetIt(var V: Variant); begin V := 'set'; end;\n"
     "var X: Variant; begin Print(Twice(21)); Print(Twice('ab')); SetIt(X); Print(X); end.",
     "42\nabab\nset\n"},
    {"InArraysAndRecords",
     "type R = record V: Variant; end; var A: array[0..1] of Variant; Q: R; begin A[0] := 1; A[1] := 'two'; Q.V := A[0] + 1;\n"
     "Print(A[1]); Print(Q.V); end.",
     "two\n2\n"},
    {"TextThatIsNoNumber", "var V: Variant; I: Integer; begin V := 'abc';\nI := V; end.", "error: Type mismatch at 2"},
    {"TextPlusNumberThatIsNoNumber", "var V: Variant; begin V := 'abc';\nV := V + 1; end.", "error: Type mismatch at 2"},
    {"NullIntoInteger", "var V: Variant; I: Integer; begin V := Null;\nI := V; end.", "error: Null variant at 2"},
    {"MismatchIsCatchable",
     "var V: Variant; I: Integer; begin V := 'x'; try I := V; except if ExceptionType = ErTypeMismatch then Print('caught'); end; end.",
     "caught\n"},
    {"VariantDivisionByZero", "var V: Variant; begin V := 1;\nV := V div 0; end.", "error: Division by zero at 2"},
};
// The rows above keep Null and Unassigned apart. Unassigned, the state of a new Variant, converts
// quietly: to 0 for an Integer, and Unassigned + 1 is 1. Null spreads instead, so Null + 1 is
// still Null, and storing it in an Integer is a run-time error. Null = Null holds here, unlike in
// SQL. VarType tells them apart as 0 and 1, and reports a whole number beyond 32 bits, such as
// 10000000000, as varInt64 instead of the 3 given for 1.
INSTANTIATE_TEST_SUITE_P(Variants, Dialect, ::testing::ValuesIn(kVariants), caseName);

// A goto may leave a loop, a try or an except block but not enter one, and it may not leave a
// finally block. Leaving a try runs its finally part and skips the except part. The
// GotoOutOfTryRunsFinally and GotoOutOfExceptBlock rows raise a second error after the jump, which
// shows that the list of active handlers is right again. Refused jumps are reported at the goto,
// but an undeclared label at its name. In a with, field names hide outer variables: X := 1 sets
// P.X, and the outer X keeps its 9.
const Case kStatements[] = {
    {"OutParameter",
     "procedure Get(out A: Integer; out S: String); begin A := 5; S := 'five'; end;\n"
     "var I: Integer; T: String; begin Get(I, T); Print(IntToStr(I) + ' ' + T); end.",
     "5 five\n"},
    {"OutAsAName", "procedure P(Out: Integer); begin Print(IntToStr(Out)); end; begin P(3); end.", "3\n"},
    {"OutNeedsAVariable", "procedure Get(out A: Integer); begin A := 1; end; begin\nGet(2); end.",
     "compile: [Error] (2:5): Variable required"},
    {"GotoForward", "label Skip; begin Print('a'); goto Skip; Print('never'); Skip: Print('b'); end.", "a\nb\n"},
    {"GotoBackwardLoops",
     "label Again; var I: Integer; begin I := 0; Again: I := I + 1; if I < 3 then goto Again; Print(IntToStr(I)); end.",
     "3\n"},
    {"NumericLabel", "label 10; begin goto 10; Print('x'); 10: Print('y'); end.", "y\n"},
    {"GotoOutOfLoop",
     "label Done; var I: Integer; begin for I := 1 to 10 do begin if I = 3 then goto Done; Print(IntToStr(I)); end;\n"
     "Done: Print('done'); end.",
     "1\n2\ndone\n"},
    {"GotoOutOfTryRunsFinally",
     "label Out; begin try try Print('body'); goto Out; finally Print('finally'); end; except Print('no'); end;\n"
     "Out: Print('out'); try RaiseException(erCustomError, 'after'); except Print(ExceptionParam); end; end.",
     "body\nfinally\nout\nafter\n"},
    {"GotoOutOfExceptBlock",
     "label Out; begin try RaiseException(erCustomError, 'x'); except goto Out; end; Out: Print('out');\n"
     "try RaiseException(erCustomError, 'y'); except Print(ExceptionParam); end; end.",
     "out\ny\n"},
    {"GotoInRoutine",
     "procedure P; label L; begin goto L; Print('x'); L: Print('p'); end; begin P; P; end.", "p\np\n"},
    {"GotoIntoLoopRefused",
     "label Inside; var I: Integer; begin\ngoto Inside; for I := 1 to 2 do begin Inside: Print('x'); end; end.",
     "compile: [Error] (2:1): goto into a loop, try or with statement is not allowed"},
    {"GotoIntoTryRefused", "label L; begin\ngoto L; try L: Print('x'); except end; end.",
     "compile: [Error] (2:1): goto into a loop, try or with statement is not allowed"},
    {"GotoOutOfFinallyRefused", "label L; begin try Print('a'); finally\ngoto L; end; L: end.",
     "compile: [Error] (2:1): goto out of a finally block is not allowed"},
    {"UndeclaredLabel", "begin\ngoto Nowhere; end.", "compile: [Error] (2:6): Undeclared label 'Nowhere'"},
    {"LabelNotDefined", "label L; begin\ngoto L; end.", "compile: [Error] (2:1): Label 'L' is not defined"},
    {"WithRecord",
     "type TP = record X, Y: Integer; Name: String; end; var P: TP; X: Integer;\n"
     "begin X := 9; with P do begin X := 1; Y := X + 1; Name := 'p'; end; Print(IntToStr(P.X) + IntToStr(P.Y) + P.Name + IntToStr(X)); end.",
     "12p9\n"},
    {"WithArrayElementAndNesting",
     "type TIn = record V: Integer; end; TOut = record A: TIn; W: Integer; end; var L: array[0..1] of TOut; I: Integer;\n"
     "begin I := 1; with L[I], A do begin V := 5; W := V * 2; end; Print(IntToStr(L[1].A.V) + ' ' + IntToStr(L[1].W)); end.",
     "5 10\n"},
    {"WithRecordParameter",
     "type TP = record N: Integer; end; procedure Bump(var R: TP); begin with R do N := N + 1; end;\n"
     "var P: TP; begin Bump(P); Bump(P); Print(IntToStr(P.N)); end.",
     "2\n"},
    {"WithObject",
     "var L: TStringList; begin L := TStringList.Create; with L do begin Add('a'); Add('b'); Print(IntToStr(Count) + Strings[1]); Free; end; end.",
     "2b\n"},
    {"WithObjectEvaluatedOnce",
     "begin with TStringList.Create do begin Add('x'); Add('y'); Print(Text); Free; end; end.", "x\r\ny\r\n\n"},
    {"WithOuterNamesStillVisible",
     "type TP = record X: Integer; end; var P: TP; S: String; begin S := 'outer'; with P do begin X := 3; Print(S + IntToStr(X)); end; end.",
     "outer3\n"},
    {"WithNeedsRecordOrObject", "var I: Integer; begin\nwith I do ; end.", "compile: [Error] (2:6): Record or object type required"},
    {"GotoIntoWithRefused",
     "type TP = record X: Integer; end; label L; var P: TP; begin\ngoto L; with P do begin L: X := 1; end; end.",
     "compile: [Error] (2:1): goto into a loop, try or with statement is not allowed"},
    {"ProceduralVariable",
     "type TShow = procedure(S: String); procedure Loud(S: String); begin Print(UpperCase(S)); end;\n"
     "procedure Soft(S: String); begin Print(LowerCase(S)); end;\n"
     "var P: TShow; begin P := @Loud; P('Hi'); P := @Soft; P('Hi'); end.",
     "HI\nhi\n"},
    {"FunctionTypeAndParameter",
     "type TOp = function(A, B: Integer): Integer; function Add(A, B: Integer): Integer; begin Result := A + B; end;\n"
     "function Mul(A, B: Integer): Integer; begin Result := A * B; end;\n"
     "function Apply(F: TOp; X: Integer): Integer; begin Result := F(X, X + 1); end;\n"
     "begin Print(IntToStr(Apply(@Add, 3)) + ' ' + IntToStr(Apply(@Mul, 3))); end.",
     "7 12\n"},
    {"NoParameterCallAlone",
     "type TP = procedure; procedure Hello; begin Print('hello'); end; var P: TP; begin P := @Hello; P; P(); end.",
     "hello\nhello\n"},
    {"NilAndAssigned",
     "type TP = procedure; procedure X; begin end; var P, Q: TP; begin if P = nil then Print('nil'); if not Assigned(P) then Print('unassigned');\n"
     "P := @X; Q := P; if Assigned(Q) and (Q = P) then Print('same'); P := nil; if P <> Q then Print('differ'); end.",
     "nil\nunassigned\nsame\ndiffer\n"},
    {"InRecordsAndArrays",
     "type TP = procedure(N: Integer); TR = record H: TP; end; procedure Show(N: Integer); begin Print(IntToStr(N)); end;\n"
     "var R: TR; A: array[0..1] of TP; begin R.H := @Show; R.H(4); A[1] := @Show; A[1](5); end.",
     "4\n5\n"},
    {"VarParameterThroughVariable",
     "type TInc = procedure(var N: Integer); procedure Twice(var N: Integer); begin N := N * 2; end;\n"
     "var P: TInc; I: Integer; begin I := 3; P := @Twice; P(I); P(I); Print(IntToStr(I)); end.",
     "12\n"},
    {"RecursionThroughVariable",
     "type TF = function(N: Integer): Integer; var F: TF;\n"
     "function Fact(N: Integer): Integer; begin if N <= 1 then Result := 1 else Result := N * F(N - 1); end;\n"
     "begin F := @Fact; Print(IntToStr(F(5))); end.",
     "120\n"},
    {"CallingNil", "type TP = procedure; var P: TP; begin\nP; end.", "error: Nil or freed object used at 2"},
    {"SignatureMustMatch",
     "type TP = procedure(S: String); procedure N(I: Integer); begin end; var P: TP; begin\nP := @N; end.",
     "compile: [Error] (2:6): Type mismatch"},
    {"NestedRoutineRefused",
     "type TP = procedure; procedure Outer; procedure Inner; begin end; var P: TP; begin\nP := @Inner; end; begin end.",
     "compile: [Error] (2:7): A nested routine cannot be referenced"},
    {"InterfacesAndNil",
     "var U: IUnknown; I: IInterface; begin if U = nil then Print('nil'); I := nil; if not (I <> nil) then Print('still nil'); end.",
     "nil\nstill nil\n"},
};
// More on the rows above. The object of a with is evaluated once, as otherwise Create would make a
// new list for each Add and Text would not hold both lines. In with L[I], A the second name is
// looked up inside the first, so V belongs to A and W to L[1]. The name of a procedural variable
// calls it when it stands alone as a statement, but is compared as a value next to nil or another
// such variable. A nested routine can't be stored in one, and calling a nil one is a run-time
// error that gives its line.
INSTANTIATE_TEST_SUITE_P(Statements, Dialect, ::testing::ValuesIn(kStatements), caseName);

// A backward goto is a back-edge: an endless one still meets the step cap and the cancel token.
TEST(Goto, BackwardJumpChecksTheStepCapAndCancel)
{
    Harness h;
    // The program never ends by itself, so the cap has to be checked on the backward jump; without
    // that check the test would hang instead of failing.
    h.options.stepCap = 1000;
    Outcome o = h.run("label L; begin L: goto L; end.");
    ASSERT_TRUE(o.error);
    // Reaching the cap gives the same code as a cancel, so a caller can't tell the two apart by
    // the code alone.
    EXPECT_EQ(o.error->code, ErrorCode::Cancelled);

    Harness c;
    CancelToken cancel;
    // The token is cancelled before the run starts, so the test needs no second thread and no
    // timing. The harness is a separate one with no step cap set here, which leaves the token as
    // what must stop the loop.
    cancel.cancel();
    Outcome stopped = c.run("label L; var I: Integer; begin L: I := I + 1; goto L; end.", cancel);
    // Checked with ASSERT because the next line reads the error object.
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->code, ErrorCode::Cancelled);
}

// Conversions reach the exact limits of their types and refuse what lies beyond, without wrapping:
// 9223372036854775807 is read, while one more is an invalid integer, and the unsigned form refuses
// a minus sign. A leading $ marks hexadecimal, so $FF is 255, and in the Def form blanks around
// the number are accepted while text that is no number gives the default. WStrGet and WStrSet
// count from 1: position 2 of abc is b, and z written to position 1 gives zbc, so W + C prints
// zbcb. Position 3 of a text of length 2 is out of range.
const Case kMoreRoutines[] = {
    {"Int64Text", "var L: Int64; begin L := StrToInt64('-9000000000'); Print(Int64ToStr(L * 2)); end.", "-18000000000\n"},
    {"Int64Bounds", "begin Print(Int64ToStr(StrToInt64('9223372036854775807')) + ' ' + Int64ToStr(StrToInt64('$FF'))); end.",
     "9223372036854775807 255\n"},
    {"Int64Default", "begin Print(Int64ToStr(StrToInt64Def('x', -5)) + ' ' + Int64ToStr(StrToInt64Def(' 12 ', 0))); end.", "-5 12\n"},
    {"Int64BadText", "begin\nPrint(Int64ToStr(StrToInt64('9223372036854775808'))); end.",
     "error: '9223372036854775808' is not a valid integer value at 2"},
    {"UIntText", "var C: Cardinal; begin C := 4294967295; Print(UIntToStr(C)); end.", "4294967295\n"},
    {"UInt64RoundTrip", "var U: UInt64; begin U := StrToUInt64('18446744073709551615'); Print(UInt64ToStr(U)); end.",
     "18446744073709551615\n"},
    {"UInt64NoSign", "begin\nStrToUInt64('-1'); end.", "error: '-1' is not a valid integer value at 2"},
    {"WideCharacters",
     "var W: WideString; C: WideChar; begin W := 'abc'; C := WStrGet(W, 2); WStrSet('z', 1, W); Print(W + C); end.", "zbcb\n"},
    {"WideIndexChecked", "var W: WideString; begin W := 'ab';\nWStrGet(W, 3); end.", "error: Out of range: 3 at 2"},
};
INSTANTIATE_TEST_SUITE_P(MoreRoutines, Dialect, ::testing::ValuesIn(kMoreRoutines), caseName);

// Two styles of exponent have to stay apart. FloatToStr writes it as short as it can, without a
// plus or leading zeros, as in 1E20 and 1E-5, and uses plain digits for 123.25. Format with %e
// gives a sign and at least three digits: -12345 with two decimals is -1.23E+004. With no
// precision given, %e writes 15 significant digits, one before the point and 14 after. The C
// library's own exponent has a sign and at least two digits, so its text would match neither style
// for 1e-5.
const Case kNumberText[] = {
    {"FloatExponentHasNoPlus", "begin Print(FloatToStr(1e20)); Print(FloatToStr(1.5e300)); end.", "1E20\n1.5E300\n"},
    {"FloatNegativeExponent", "begin Print(FloatToStr(1e-5)); Print(FloatToStr(-2.5e-10)); end.", "1E-5\n-2.5E-10\n"},
    {"FloatPlain", "begin Print(FloatToStr(123.25)); Print(FloatToStr(0)); end.", "123.25\n0\n"},
    {"FormatExponentThreeDigits", "begin Print(Format('%e', [1.5])); Print(Format('%.2e', [-12345.0])); end.",
     "1.50000000000000E+000\n-1.23E+004\n"},
    {"FormatLargeExponent", "begin Print(Format('%.1e', [1e200])); Print(Format('%.1e', [1e-7])); end.", "1.0E+200\n1.0E-007\n"},
};
INSTANTIATE_TEST_SUITE_P(NumberText, Dialect, ::testing::ValuesIn(kNumberText), caseName);

} // namespace
} // namespace qo::script::test
