// SPDX-License-Identifier: GPL-3.0-or-later
// Compile messages: the exact first message with its position, and the host declaration texts.
#include "script_harness.h"

#include <gtest/gtest.h>

namespace qo::script::test {
namespace {

// One program and the exact first message it must give. The source is a C string and ends at its
// first NUL, so a program that contains a NUL byte can't be a row here and has a test of its own
// below.
struct ErrorCase
{
    const char *name;
    const char *source;
    const char *message;
};

// Carries only the parameter. The instantiated rows run under the suite name Engine/CompileErrors,
// which keeps them apart from the plain CompileErrors tests further down.
class CompileErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CompileErrors, FirstMessageAndPosition)
{
    // A new harness for each row means that no declaration or message carries over from another
    // program.
    Harness h;
    std::string first;
    EXPECT_FALSE(h.compile(GetParam().source, &first));
    EXPECT_EQ(first, GetParam().message);
}

// Lines and columns count from 1. Input that stops early is reported just past its last character,
// so two blanks, two newlines and a blank give 3:2, but an open comment or string is reported
// where it began. A string that meets a newline is unterminated, while one that meets the end of
// the source is an unexpected end of file. A mismatched literal is reported at its start, as 'abc'
// at 3:8, but a mismatched name at the token after it: in RecordIntoVariant Q stands in column 12
// and the message says 13. A missing semicolon is reported at the token found in its place.
const ErrorCase kErrors[] = {
    {"Empty", "", "[Error] (1:1): Unexpected end of file"},
    {"OnlyBlanks", "  \n\n ", "[Error] (3:2): Unexpected end of file"},
    {"CutInBlock", "begin\n  Print('a');\n", "[Error] (3:1): Unexpected end of file"},
    {"CutInComment", "begin { never closed\n end.", "[Error] (1:7): Unexpected end of file"},
    {"CutInDeclarations", "var I: Integer;\nprocedure P;", "[Error] (2:13): Unexpected end of file"},
    {"UnknownIdentifier", "begin\n  Foo := 1;\nend.", "[Error] (2:3): Unknown identifier 'Foo'"},
    {"TypeMismatch", "var I: Integer;\nbegin\n  I := 'abc';\nend.", "[Error] (3:8): Type mismatch"},
    {"DoubleToInteger", "var I: Integer;\nbegin I := 1.5; end.", "[Error] (2:12): Type mismatch"},
    {"UsesOther", "uses Foo;\nbegin end.", "[Error] (1:6): Unknown unit 'Foo'"},
    {"MissingSemicolon", "begin\n  begin Print('a') end\n  Print('b');\nend.", "[Error] (3:3): ';' expected but 'Print' found"},
    {"WithUnknownName", "begin with X do; end.", "[Error] (1:12): Unknown identifier 'X'"},
    {"GotoUndeclaredLabel", "begin goto 1; end.", "[Error] (1:12): Undeclared label '1'"},
    {"Classes", "type T = class end;\nbegin end.", "[Error] (1:10): Script-defined classes are not supported"},
    {"Pointers", "var P: ^Integer;\nbegin end.", "[Error] (1:8): Pointers are not supported"},
    {"RecordIntoVariant", "type R = record A: Integer; end; var V: Variant; Q: R;\nbegin V := Q; end.", "[Error] (2:13): Type mismatch"},
    {"UnterminatedString", "begin Print('abc); end.\nend.", "[Error] (1:13): Unterminated string"},
    {"CutInString", "begin Print('abc", "[Error] (1:13): Unexpected end of file"},
    {"HugeLiteral", "var I: Int64; begin I := 99999999999999999999; end.", "[Error] (1:26): Integer constant too large"},
    {"BreakOutsideLoop", "begin break; end.", "[Error] (1:7): BREAK outside a loop"},
    {"NotEnoughArgs", "begin Print; end.", "[Error] (1:7): Not enough actual parameters"},
    {"VarArgNeedsVariable", "procedure P(var I: Integer); begin end; begin P(3); end.", "[Error] (1:49): Variable required"},
    {"MissingEndDot", "begin end", "[Error] (1:10): Unexpected end of file"},
};
// The row's name becomes the end of the test's name, so it has to be unique in the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Engine, CompileErrors, ::testing::ValuesIn(kErrors),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(CompileErrors, NulAndHighBytesGetPositions)
{
    Harness h;
    std::string first;
    // The two blanks put the first high byte in column 3. Only that byte matters for the first
    // message, which must name a position and not echo the byte.
    std::string src = std::string("begin\n  \xE9\xFF := 1; end.");
    EXPECT_FALSE(h.compile(src, &first));
    EXPECT_EQ(first, "[Error] (2:3): Unexpected character");
    // The length has to be given, because a string built from the literal alone would end at the
    // NUL. The 13 characters are begin, the newline, a blank, the NUL, a blank and "end.", which
    // puts the NUL at 2:2.
    src = std::string("begin\n \0 end.", 13);
    EXPECT_FALSE(h.compile(src, &first));
    EXPECT_EQ(first, "[Error] (2:2): Unexpected character");
}

// Feeds programs whose size would exhaust the stack of a recursive compiler without a limit. The
// compiler must return false with a message each time, and the same harness is used again
// afterwards, which shows that a refused program leaves it usable.
TEST(CompileErrors, DeepNestingIsAnErrorNotACrash)
{
    Harness h;
    std::string src = "var I: Integer; begin I := " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; end.";
    std::string first;
    EXPECT_FALSE(h.compile(src, &first));
    EXPECT_NE(first.find("Nesting too deep"), std::string::npos) << first;
    // Unclosed brackets are wrong for more than one reason, so only the failure is checked and not
    // which message comes first.
    src = "begin " + std::string(10000, '[') + " end.";
    EXPECT_FALSE(h.compile(src, &first));
    // This chain opens no bracket at all, so it meets a limit on the length of an expression,
    // which has a message of its own.
    std::string chain = "var I: Integer; begin I := 1";
    for (int k = 0; k < 200000; ++k) chain += "+1";
    EXPECT_FALSE(h.compile(chain + "; end.", &first));
    EXPECT_NE(first.find("Expression too long"), std::string::npos) << first;
    std::string ifs = "var I: Integer; begin ";
    // Each new if stands in the else branch of the one before, so the text looks flat but the
    // statements are nested 20000 deep.
    for (int k = 0; k < 20000; ++k) ifs += "if I = 1 then I := 2 else ";
    EXPECT_FALSE(h.compile(ifs + "I := 3; end.", &first));
    EXPECT_NE(first.find("Nesting too deep"), std::string::npos) << first;
}

// Covers the optional program header as well, and a unit name in capitals. Any other unit is
// refused, as the UsesOther row shows.
TEST(CompileErrors, UsesSystemIsAccepted)
{
    Harness h;
    EXPECT_TRUE(h.compile("program X; uses System; begin end."));
    EXPECT_TRUE(h.compile("uses SYSTEM; begin end."));
}

// The library's irregular declaration texts parse as written and are called by name, any case.
TEST(HostDeclarations, IrregularTextsParseAndBind)
{
    Harness h;
    // The texts vary on purpose: some lack the closing semicolon, blanks stand before brackets and
    // around commas, Card has a parameter with its own name, and Inc shares its name with a
    // built-in routine.
    h.declarations = {
        "Function GetUserID (UsersName : String) : String",
        "Procedure SetLabelXYZ(L,X,Y ,Z: Integer)",
        "Function Card(Card : Integer) : Integer;",
        "Procedure GetAVPixel(Var Frame, X, Y, R, G, B, A : Integer)",
        "Procedure SpoofM(X,Y : Integer ;Speach : String)",
        "Function GameData(I : Integer)  : String;",
        "Procedure Inc(Var I : Integer)",
        "Procedure ClearSprites",
        "Function GetMouseX : Integer",
    };
    std::string log;
    // The bindings are registered in a different case from some of the declarations, so
    // declaration, binding and script call have to meet without regard to case.
    h.bindings.add("getuserid", [](HostCall &c) { c.returnStr("id-" + c.str(0)); });
    // The sum 1 + 2 + 3 + 4 = 10 comes out only if L, X, Y and Z are four separate parameters that
    // share one type.
    h.bindings.add("SETLABELXYZ", [&](HostCall &c) {
        log += std::to_string(c.integer(0) + c.integer(1) + c.integer(2) + c.integer(3)) + ";";
    });
    h.bindings.add("Card", [](HostCall &c) { c.returnInteger(c.integer(0) * 2); });
    // Var applies to the whole list, so all seven parameters can be written. Arguments count from
    // 0, which makes 3 to 6 the R, G, B and A of the script; they get 30, 40, 50 and 60, and the
    // script prints their sum, 180.
    h.bindings.add("GetAVPixel", [](HostCall &c) {
        for (size_t i = 3; i < 7; ++i) c.setInteger(i, int64_t(i) * 10);
    });
    h.bindings.add("SpoofM", [&](HostCall &c) { log += c.str(2) + "@" + std::to_string(c.integer(0)) + ";"; });
    h.bindings.add("GameData", [](HostCall &c) { c.returnStr("gd" + std::to_string(c.integer(0))); });
    h.bindings.add("Inc", [](HostCall &c) { c.setInteger(0, c.integer(0) + 1); });
    h.bindings.add("ClearSprites", [&](HostCall &) { log += "clear;"; });
    h.bindings.add("GetMouseX", [](HostCall &c) { c.returnInteger(100); });
    Outcome o = h.run(
        "var F, X, Y, R, G, B, A, I: Integer;\n"
        "begin\n"
        "  Print(GetUserID('bob') + ' ' + IntToStr(card(21)) + ' ' + GameData(3));\n"
        "  SetLabelXYZ(1, 2, 3, 4); SpoofM(5, 6, 'hi'); ClearSprites;\n"
        "  GetAVPixel(F, X, Y, R, G, B, A); Print(IntToStr(R + G + B + A));\n"
        "  I := 1; Inc(I); X := GetMouseX-75; Print(IntToStr(I) + ' ' + IntToStr(X));\n"
        "end.");
    // Compilation is checked first and stops the test, so that a declaration that fails to parse
    // shows its message instead of a puzzling difference in the output.
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    ASSERT_FALSE(o.error) << o.error->text();
    EXPECT_EQ(o.output, "id-bob 42 gd3\n180\n2 25\n");
    // The log keeps the order of the calls, which the printed output can't show for procedures
    // that print nothing.
    EXPECT_EQ(log, "10;hi@5;clear;");
}

// A host Inc or Dec takes only the form of its declaration; every other form of the built-in still
// compiles and runs: the step form, a Byte, a Char, in a routine and on an array element.
TEST(HostDeclarations, HostIncAndDecLeaveTheBuiltInFormsWorking)
{
    Harness h;
    h.declarations = {"Procedure Inc(Var I : Integer)", "Procedure Dec(Var I : Integer)"};
    std::string log;
    // The host versions write to the log and the built-in ones don't, so the log tells which of
    // the two ran for each call.
    h.bindings.add("Inc", [&](HostCall &c) { log += "inc;"; c.setInteger(0, c.integer(0) + 1); });
    h.bindings.add("Dec", [&](HostCall &c) { log += "dec;"; c.setInteger(0, c.integer(0) - 1); });
    Outcome o = h.run(
        "var I: Integer; B: Byte; C: Char; A: array of Integer;\n"
        "procedure P(var K: Integer); begin Inc(K); Inc(K, 3); end;\n"
        "begin\n"
        "  I := 5; Inc(I); Inc(I, 10); Dec(I); Dec(I, 2); B := 255; Inc(B); Dec(B, 2); C := 'a'; Inc(C);\n"
        "  SetLength(A, 2); Inc(A[1]); P(I);\n"
        "  Print(IntToStr(I) + ' ' + IntToStr(B) + ' ' + C + ' ' + IntToStr(A[1]));\n"
        "end.");
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    ASSERT_FALSE(o.error) << o.error->text();
    EXPECT_EQ(o.output, "17 254 b 1\n");
    EXPECT_EQ(log, "inc;dec;inc;inc;");
}

TEST(HostDeclarations, VarParametersNarrowToTheirType)
{
    Harness h;
    h.declarations = {"Procedure GetImagePixelRGB(ImgNum, X, Y : Integer; Var R,G,B,A : Byte);",
                      "Function GetJoyStickKey : Word;", "Function JoyStickShift : Boolean;"};
    // The three Integer parameters take 0 to 2, so the Bytes start at 3. The binding writes values
    // out of range and leaves the narrowing to the engine: 300 becomes 44, -1 becomes 255 and 256
    // becomes 0.
    h.bindings.add("GetImagePixelRGB", [](HostCall &c) {
        c.setInteger(3, 300);
        c.setInteger(4, -1);
        c.setInteger(5, 7);
        c.setInteger(6, 256);
    });
    // Results are narrowed like parameters: a Word keeps the low 16 bits, so 65536 + 13 arrives as
    // 13.
    h.bindings.add("GetJoyStickKey", [](HostCall &c) { c.returnInteger(65536 + 13); });
    // The script compares the result with True, so 5 has to be turned into a proper Boolean first;
    // compared as a bare number it would not equal 1.
    h.bindings.add("JoyStickShift", [](HostCall &c) { c.returnInteger(5); });
    Outcome o = h.run("var R, G, B, A: Byte; begin GetImagePixelRGB(1, 2, 3, R, G, B, A);"
                      " Print(IntToStr(R) + ' ' + IntToStr(G) + ' ' + IntToStr(B) + ' ' + IntToStr(A) + ' ' +"
                      " IntToStr(GetJoyStickKey)); if JoyStickShift = True then Print('shift'); end.");
    ASSERT_FALSE(o.error) << o.error->text();
    EXPECT_EQ(o.output, "44 255 7 0 13\nshift\n");
}

TEST(HostDeclarations, BadDeclarationIsReported)
{
    // Uses the compiler without the harness, as the test is about the result of addDeclaration
    // itself and the message it leaves behind.
    Compiler c;
    EXPECT_FALSE(c.addDeclaration("Procedure Broken(X : NoSuchType)"));
    // Stops the test when there is no message, since the next line reads the first one.
    ASSERT_FALSE(c.messages().empty());
    EXPECT_NE(c.messages()[0].text.find("unknown type"), std::string::npos);
}

TEST(HostDeclarations, EffectScriptsCompile)
{
    Harness h;
    // No bindings are added, because these programs are only compiled and never run; a declaration
    // alone is enough for a call to compile.
    h.declarations = {"Procedure Sofa8(S1: string)", "Function ScriptArgString : String", "Procedure popin",
                      "Procedure ScurryAll(Direction : Integer; Blob : String)", "Procedure ClearSprites",
                      "Function GetMouseX : Integer", "Function GetMouseY : Integer",
                      "Procedure MoveMeTo(X,Y : Integer)", "Procedure Kiss"};
    // Small scripts with mixed-case keywords, calls without brackets, and no blanks around
    // operators, as in GetMouseX-75.
    const char *sources[] = {
        "Var S : String; begin S:=ScriptArgString; Sofa8(S); end.",
        "begin ClearSprites; end.",
        "var S : String; begin S:=ScriptArgString; popin; end.",
        "var S : String; begin S:=ScriptArgString; ScurryAll(8,S); end.",
        "begin Kiss; end.",
        "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; For I:=1 to 20 Do Begin MoveMeTo(X-I*10,Y); End; end.",
        "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I := 1 to 20 do MoveMeTo(X,Y-I*10); end.",
    };
    for (const char *s : sources) {
        // Fresh for each script, so the text shown on failure belongs to this script.
        std::string first;
        EXPECT_TRUE(h.compile(s, &first)) << s << ": " << first;
    }
}

} // namespace
} // namespace qo::script::test
