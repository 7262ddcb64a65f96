// SPDX-License-Identifier: GPL-3.0-or-later
// Small programs and the output they print, grouped by topic.
#include "script_harness.h"

#include <gtest/gtest.h>

namespace qo::script::test {
namespace {

// One row of a table: a script and the exact text it must print. The name becomes part of the
// test's name, so it must be unique within its table and hold only letters, digits and
// underscores, as GoogleTest requires.
struct Case
{
    const char *name;
    const char *source;
    const char *output;
};

// Adds nothing to the GoogleTest base. It lets all the tables below share one test body, so a new
// topic needs only a table and an instantiation.
class Programs : public ::testing::TestWithParam<Case>
{
};

// Checks compile, load and run in that order with fatal assertions, so a script that does not
// compile reports its message instead of a puzzling output mismatch. Each row gets its own
// Harness, and no settings carry over between programs.
TEST_P(Programs, PrintExpectedOutput)
{
    Harness h;
    Outcome o = h.run(GetParam().source);
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    ASSERT_TRUE(o.loaded);
    // An error that the script handles itself does not show up here: TryExcept divides by zero and
    // still passes. Only one that escapes the program fails the row.
    ASSERT_FALSE(o.error) << o.error->text() << " in " << o.error->proc << " at " << o.error->line;
    // The comparison is exact. Print ends its text with a line feed, so two prints make two lines
    // in the expected text.
    EXPECT_EQ(o.output, GetParam().output);
}

// Repeat tests after its body, so -1 is still printed on the way out, while a for loop whose range
// is empty never runs. BreakContinue skips even numbers and stops at 9, leaving 1357. CaseOrdinal
// sends 0 and 6 to the else branch, since 3..5 includes both ends. In ExitInFinally, Exit skips
// 'b' but the finally block still prints 'c' before the caller goes on. A bare raise in ReRaise
// passes on the same exception with its message.
const Case kStatements[] = {
    {"IfElse", "var I: Integer; begin I := 3; if I > 2 then Print('big') else Print('small'); if I > 5 then Print('no') else Print('yes'); end.", "big\nyes\n"},
    {"While", "var I: Integer; begin I := 0; while I < 3 do begin Print(IntToStr(I)); I := I + 1; end; end.", "0\n1\n2\n"},
    {"Repeat", "var I: Integer; begin I := 5; repeat I := I - 2; Print(IntToStr(I)); until I < 0; end.", "3\n1\n-1\n"},
    {"ForDownto", "var I: Integer; S: String; begin for I := 3 downto 1 do S := S + IntToStr(I); Print(S); for I := 2 to 1 do Print('never'); end.", "321\n"},
    {"BreakContinue", "var I: Integer; S: String; begin for I := 1 to 10 do begin if I mod 2 = 0 then continue; if I > 7 then break; S := S + IntToStr(I); end; Print(S); end.", "1357\n"},
    {"CaseOrdinal", "var I: Integer; begin for I := 0 to 6 do case I of 1, 2: Print('a'); 3..5: Print('b'); else Print('c'); end; end.", "c\na\na\nb\nb\nb\nc\n"},
    {"CaseString", "var S: String; begin S := 'two'; case S of 'one': Print('1'); 'two': Print('2'); end; end.", "2\n"},
    {"CaseChar", "var C: Char; begin C := 'q'; case C of 'a'..'m': Print('low'); 'n'..'z': Print('high'); end; end.", "high\n"},
    {"TryExcept", "var I: Integer; begin try I := 0; I := 10 div I; Print('no'); except Print('caught ' + ExceptionParam + IntToStr(Ord(ExceptionType))); end; Print('after'); end.", "caught 15\nafter\n"},
    {"TryFinally", "begin try try Print('body'); RaiseException(erCustomError, 'boom'); finally Print('finally'); end; except Print('outer ' + ExceptionParam); end; end.", "body\nfinally\nouter boom\n"},
    {"RaiseObject", "begin try raise Exception.Create('custom'); except on E: Exception do Print(E.Message); end; end.", "custom\n"},
    {"ReRaise", "begin try try raise Exception.Create('x'); except Print('inner'); raise; end; except Print('outer ' + ExceptionParam); end; end.", "inner\nouter x\n"},
    {"ExitInFinally", "procedure P; begin try Print('a'); Exit; Print('b'); finally Print('c'); end; end; begin P; Print('d'); end.", "a\nc\nd\n"},
    {"BreakInTry", "var I: Integer; begin for I := 1 to 3 do try if I = 2 then break; Print(IntToStr(I)); except end; Print('done'); end.", "1\ndone\n"},
};
// The lambda replaces the default index with the row's name, giving names such as
// Statements/Programs.PrintExpectedOutput/While that a test filter can select.
INSTANTIATE_TEST_SUITE_P(Statements, Programs, ::testing::ValuesIn(kStatements),
                         [](const auto &i) { return std::string(i.param.name); });

// Division truncates toward zero and mod takes the sign of the dividend: -7 gives -3 and -1.
// Narrow types keep the low bits: 300 - 256 = 44 in a Byte and 70000 - 65536 = 4464 in a Word. The
// and/or operators do not short-circuit, so T prints 'called' in both conditions even though the
// left side already decides them. BitwiseOnIntegers runs its results together: 8, 15, 4, 16 and 16
// read as 81541616.
const Case kOperators[] = {
    {"Precedence", "begin Print(IntToStr(2 + 3 * 4)); Print(IntToStr((2 + 3) * 4)); Print(IntToStr(7 - 2 - 1)); end.", "14\n20\n4\n"},
    {"DivModTruncate", "var A, B: Integer; begin A := -7; B := 2; Print(IntToStr(A div B) + ' ' + IntToStr(A mod B)); end.", "-3 -1\n"},
    {"SlashWithARealGivesDouble", "var D: Double; begin D := 7 / 2.0; Print(FloatToStr(D)); end.", "3.5\n"},
    {"IntegerWraps", "var I: Integer; begin I := 2147483647; I := I + 1; Print(IntToStr(I)); end.", "-2147483648\n"},
    {"CardinalWithInteger", "var C: Cardinal; I: Integer; begin C := 4000000000; I := -1; Print(IntToStr(C + I)); end.", "3999999999\n"},
    {"ByteNarrows", "var B: Byte; W: Word; I: Integer; begin I := 300; B := I; W := 70000; Print(IntToStr(B) + ' ' + IntToStr(W)); end.", "44 4464\n"},
    {"BothOperandsEvaluated", "function T: Boolean; begin Print('called'); Result := True; end; begin if False and T then Print('x'); if True or T then Print('y'); end.", "called\ncalled\ny\n"},
    {"BitwiseOnIntegers", "begin Print(IntToStr(12 and 10) + IntToStr(12 or 3) + IntToStr(5 xor 1) + IntToStr(1 shl 4) + IntToStr(256 shr 4)); end.", "81541616\n"},
    {"NotBoolAndInt", "var B: Boolean; begin B := not (1 > 2); if B then Print(IntToStr(not 0)); end.", "-1\n"},
    {"StringCompare", "begin if 'abc' < 'abd' then Print('lt'); if 'a' = 'a' then Print('eq'); end.", "lt\neq\n"},
    {"SetsIn", "type TC = (Red, Green, Blue); var S: set of TC; C: Char; begin S := [Red, Blue]; if Green in S then Print('g'); if Blue in S then Print('b'); C := 'x'; if C in ['a'..'z', '0'] then Print('letter'); S := S + [Green] - [Red]; if (Green in S) and not (Red in S) then Print('ok'); end.", "b\nletter\nok\n"},
    {"FoldedConstants", "const A = 2 * 3 + 1; B = 'ab' + 'cd'; begin Print(IntToStr(A) + B); end.", "7abcd\n"},
    {"RealMixed", "var D: Double; begin D := 1.5 + 2; D := D * 2E-1; Print(FloatToStr(D)); end.", "0.7\n"},
};
INSTANTIATE_TEST_SUITE_P(Operators, Programs, ::testing::ValuesIn(kOperators),
                         [](const auto &i) { return std::string(i.param.name); });

// Assignment copies strings, static arrays and records, so a change to one variable leaves the
// other alone. Dynamic arrays are shared instead: B[0] := 5 shows up as A[0], and the row prints
// length 3, then 5, 7 and the high index 2 as 3572. Strings are indexed from 1. Several rows rely
// on variables starting at zero, such as A[1].X in ArrayOfRecords, where 0 + 5 prints 5.
const Case kTypes[] = {
    {"StringIndex", "var S, T: String; begin S := 'hello'; T := S; S[1] := 'J'; Print(S + ' ' + T + ' ' + S[5]); end.", "Jello hello o\n"},
    {"Literals", "begin Print('it''s' + #65#$42 + IntToStr($FF) + IntToStr(Length(#13#10))); end.", "it'sAB2552\n"},
    {"StaticArray", "var A: array[1..3] of Integer; I: Integer; begin for I := 1 to 3 do A[I] := I * I; Print(IntToStr(A[1] + A[2] + A[3]) + ' ' + IntToStr(Low(A)) + IntToStr(High(A))); end.", "14 13\n"},
    {"TwoDimensions", "var M: array[0..2, 0..2] of Integer; I, J: Integer; begin for I := 0 to 2 do for J := 0 to 2 do M[I, J] := I * 3 + J; Print(IntToStr(M[2, 1] + M[1][2])); end.", "12\n"},
    {"ArrayValueCopy", "var A, B: array[1..2] of Integer; begin A[1] := 1; B := A; B[1] := 9; Print(IntToStr(A[1]) + IntToStr(B[1])); end.", "19\n"},
    {"DynamicArray", "var A, B: array of Integer; begin SetLength(A, 3); A[2] := 7; B := A; B[0] := 5; Print(IntToStr(Length(A)) + IntToStr(A[0]) + IntToStr(A[2]) + IntToStr(High(A))); end.", "3572\n"},
    {"Records", "type TP = record X, Y: Integer; Name: String; end; var P, Q: TP; begin P.X := 1; P.Name := 'p'; Q := P; Q.X := 2; Print(IntToStr(P.X) + IntToStr(Q.X) + Q.Name); end.", "12p\n"},
    {"ArrayOfRecords", "type TP = record X: Integer; end; var A: array[1..2] of TP; begin A[2].X := 5; Print(IntToStr(A[1].X + A[2].X)); end.", "5\n"},
    {"Enumerations", "type TDay = (Mon, Tue, Wed); var D: TDay; begin D := Tue; D := Succ(D); Print(IntToStr(Ord(D)) + IntToStr(Ord(High(TDay)))); end.", "22\n"},
    {"CharOrdChr", "var C: Char; begin C := Chr(Ord('a') + 1); Print(C + IntToStr(Ord(C))); end.", "b98\n"},
    {"TypedConst", "const Greeting: String = 'hi'; begin Print(Greeting); end.", "hi\n"},
    {"Boolean", "var B: Boolean; begin B := 3 > 2; if B = True then Print('true'); end.", "true\n"},
};
INSTANTIATE_TEST_SUITE_P(Types, Programs, ::testing::ValuesIn(kTypes),
                         [](const auto &i) { return std::string(i.param.name); });

// A var parameter writes through to the caller's variable, including a single array element. Inner
// changes the N of the Outer call that is running, so two calls take it from 1 to 3. A function
// can set its result through Result, through its own name or through Exit with a value, which also
// leaves at once. An open array is indexed from 0 whatever is passed: the dynamic array sums to 9
// and the literal list to 6, printed as 96.
const Case kRoutines[] = {
    {"VarParams", "procedure Swap(var A, B: Integer); var T: Integer; begin T := A; A := B; B := T; end; var X, Y: Integer; begin X := 1; Y := 2; Swap(X, Y); Print(IntToStr(X) + IntToStr(Y)); end.", "21\n"},
    {"VarParamArrayElement", "procedure Bump(var I: Integer); begin I := I + 10; end; var A: array[0..1] of Integer; begin Bump(A[1]); Print(IntToStr(A[1])); end.", "10\n"},
    {"FunctionNameResult", "function Twice(X: Integer): Integer; begin Twice := X * 2; end; begin Print(IntToStr(Twice(4))); end.", "8\n"},
    {"Forward", "function IsEven(N: Integer): Boolean; forward; function IsOdd(N: Integer): Boolean; begin if N = 0 then Result := False else Result := IsEven(N - 1); end; function IsEven(N: Integer): Boolean; begin if N = 0 then Result := True else Result := IsOdd(N - 1); end; begin if IsEven(10) then Print('even'); end.", "even\n"},
    {"NestedReachOuter", "procedure Outer; var N: Integer; procedure Inner; begin N := N + 1; end; begin N := 1; Inner; Inner; Print(IntToStr(N)); end; begin Outer; end.", "3\n"},
    {"Recursion", "function F(N: Integer): Integer; begin if N <= 1 then Result := 1 else Result := N * F(N - 1); end; begin Print(IntToStr(F(10))); end.", "3628800\n"},
    {"ExitValue", "function F(N: Integer): String; begin if N > 0 then Exit('pos'); Result := 'neg'; end; begin Print(F(1) + F(-1)); end.", "posneg\n"},
    {"ParameterlessCalls", "function Five: Integer; begin Result := 5; end; procedure Hello; begin Print('hello'); end; var X: Integer; begin Hello; X := Five - 1; Print(IntToStr(X)); end.", "hello\n4\n"},
    {"OpenArray", "function Sum(const A: array of Integer): Integer; var I: Integer; begin Result := 0; for I := 0 to High(A) do Result := Result + A[I]; end; var D: array of Integer; begin SetLength(D, 2); D[0] := 4; D[1] := 5; Print(IntToStr(Sum(D)) + IntToStr(Sum([1, 2, 3]))); end.", "96\n"},
    {"IncDec", "var I: Integer; B: Byte; begin I := 5; Inc(I); Inc(I, 10); Dec(I, 2); B := 255; Inc(B); Print(IntToStr(I) + ' ' + IntToStr(B)); end.", "14 0\n"},
};
INSTANTIATE_TEST_SUITE_P(Routines, Programs, ::testing::ValuesIn(kRoutines),
                         [](const auto &i) { return std::string(i.param.name); });

// Positions count from 1: 'World' starts at 7, and deleting six characters from 1 removes 'Hello '
// with its space. Round takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while
// Trunc drops the fraction and turns -2.7 into -2. In Format, %% prints a percent sign and uses up
// no argument, so seven arguments serve the other seven specifiers. StrToIntDef returns its second
// argument when the text is not a number, hence 42 + 7 = 49.
const Case kStrings[] = {
    {"CopyPosDeleteInsert", "var S: String; begin S := 'Hello World'; Print(Copy(S, 7, 5) + IntToStr(Pos('World', S))); Delete(S, 1, 6); Insert('Big ', S, 1); Print(S); end.", "World7\nBig World\n"},
    {"CaseAndTrim", "begin Print(UpperCase('abC') + LowerCase('XyZ') + '[' + Trim('  a b  ') + ']' + '[' + TrimLeft('  x') + TrimRight('y  ') + ']'); end.", "ABCxyz[a b][xy]\n"},
    {"Conversions", "begin Print(IntToStr(StrToInt('42') + StrToIntDef('x', 7)) + ' ' + IntToHex(255, 4) + ' ' + FloatToStr(StrToFloat('2.5'))); end.", "49 00FF 2.5\n"},
    {"Padding", "begin Print('[' + PadL('ab', 4) + '][' + PadR('ab', 4) + '][' + PadZ('7', 3) + '][' + StringOfChar('*', 3) + ']'); end.", "[  ab][ab  ][007][***]\n"},
    {"SetLengthString", "var S: String; begin S := 'abc'; SetLength(S, 2); Print(S + IntToStr(Length(S))); end.", "ab2\n"},
    {"Format", "begin Print(Format('%d|%5d|%-4s|%x|%.3f|%s|%%|%u', [7, 42, 'ab', 255, 2.0, 'z', 3])); end.", "7|   42|ab  |FF|2.000|z|%|3\n"},
    {"MathRoutines", "begin Print(IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + IntToStr(Abs(-4)) + ' ' + FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Int(3.7)) + ' ' + FloatToStr(Abs(-1.5))); end.", "24-24 4 3 1.5\n"},
    {"AppendInPlace", "var S: String; I: Integer; begin for I := 1 to 5 do S := S + Chr(64 + I) + '.'; Print(S); end.", "A.B.C.D.E.\n"},
};
INSTANTIATE_TEST_SUITE_P(Strings, Programs, ::testing::ValuesIn(kStrings),
                         [](const auto &i) { return std::string(i.param.name); });

// IndexOf ignores case: once 'a' is deleted the list holds b and c, and looking for 'C' finds
// index 1. Assigning Values for a name that is not there appends a line, so z=3 follows y=2.
// CommaText quotes an item that contains a space. The stream Read sizes the string itself: from
// position 1 it takes 'ell' and leaves the position at 4 of 5. ClassName gives the class of the
// object, not of the variable's declared type.
const Case kClasses[] = {
    {"StringList", "var L: TStringList; I: Integer; begin L := TStringList.Create; L.Add('b'); L.Add('a'); L.Insert(0, 'c'); L.Sort; for I := 0 to L.Count - 1 do Print(L[I]); L.Delete(0); Print(IntToStr(L.IndexOf('C')) + L.Strings[0]); L.Free; end.", "a\nb\nc\n1b\n"},
    {"StringListTextValues", "var L: TStringList; begin L := TStringList.Create; L.Text := 'x=1' + #13#10 + 'y=2'; Print(L.Values['y'] + L.Names[0] + IntToStr(L.Count)); L.Values['z'] := '3'; L.CommaText := L.CommaText + ',\"a b\"'; Print(L.CommaText); end.", "2x2\nx=1,y=2,z=3,\"a b\"\n"},
    {"SortedList", "var L: TStringList; begin L := TStringList.Create; L.Sorted := True; L.Add('m'); L.Add('c'); L.Add('x'); Print(L[0] + L[1] + L[2]); end.", "cmx\n"},
    {"MemoryStream", "var M: TMemoryStream; S: String; begin M := TMemoryStream.Create; M.Write('hello', 5); M.Seek(1, soFromBeginning); M.Read(S, 3); Print(S + IntToStr(M.Position) + IntToStr(M.Size)); end.", "ell45\n"},
    {"ClassName", "var O: TObject; begin O := TStringList.Create; Print(O.ClassName); end.", "TStringList\n"},
    {"ExceptionMessage", "var E: Exception; begin E := Exception.Create('m'); E.Message := E.Message + '!'; Print(E.Message); end.", "m!\n"},
};
INSTANTIATE_TEST_SUITE_P(Classes, Programs, ::testing::ValuesIn(kClasses),
                         [](const auto &i) { return std::string(i.param.name); });

// A date is a count of days from 30 December 1899, with the time of day as the fraction, so a date
// and a time can be added. The Unix epoch is day 25569, and 86400 seconds later is 25570.
// DayOfWeek runs from 1 for Sunday to 7 for Saturday. Short dates put the day first: 09/01/2020 is
// 9 January, day 43839. In a format, nn stands for minutes because mm is the month.
const Case kDates[] = {
    {"EncodeDecode", "var D: TDateTime; Y, M, Dd: Word; begin D := EncodeDate(2024, 2, 29); DecodeDate(D, Y, M, Dd); Print(IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(Dd) + ' ' + IntToStr(Trunc(D))); end.", "2024-2-29 45351\n"},
    {"DayOfWeekSunday", "begin Print(IntToStr(DayOfWeek(EncodeDate(2024, 3, 3))) + IntToStr(DayOfWeek(EncodeDate(1899, 12, 30)))); end.", "17\n"},
    {"FormatDateTime", "begin Print(FormatDateTime('yyyy-mm-dd hh:nn:ss', EncodeDate(2023, 7, 4) + EncodeTime(13, 5, 9, 0))); Print(FormatDateTime('d mmm yy, dddd', EncodeDate(2023, 7, 4))); end.", "2023-07-04 13:05:09\n4 Jul 23, Tuesday\n"},
    {"ShortDate", "begin Print(DateToStr(EncodeDate(2020, 1, 9))); Print(IntToStr(Trunc(StrToDate('09/01/2020')))); end.", "09/01/2020\n43839\n"},
    {"Unix", "begin Print(IntToStr(DateTimeToUnix(EncodeDate(1970, 1, 2))) + ' ' + FloatToStr(UnixToDateTime(86400))); end.", "86400 25570\n"},
    {"TryEncode", "var D: TDateTime; begin if not TryEncodeDate(2023, 2, 29, D) then Print('bad'); if TryEncodeTime(23, 59, 59, 999, D) then Print('ok'); end.", "bad\nok\n"},
};
INSTANTIATE_TEST_SUITE_P(Dates, Programs, ::testing::ValuesIn(kDates),
                         [](const auto &i) { return std::string(i.param.name); });

} // namespace
} // namespace qo::script::test
