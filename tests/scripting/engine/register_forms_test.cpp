// SPDX-License-Identifier: GPL-3.0-or-later
// Scalar statements that run in register form (operands read in place, fused compare-and-jump,
// fused for-loop step, array elements read and written without the stack) must give what the
// stack form gives at the edges: 32- and 64-bit wrap, division edges, bounds of both array kinds,
// copy on write, loop bounds fixed at entry, and one step per back-edge.
#include "script_harness.h"

#include "scripting/engine/const_divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace qo::script::test {
namespace {

using Case = ProgramCase;

// Has no state of its own. The parameter pairs a script with the text its outcome must render to,
// so output and run-time errors go through the same check.
class RegisterForms : public ::testing::TestWithParam<Case>
{
};

TEST_P(RegisterForms, GiveWhatTheStackFormGives)
{
    Harness h;
    // A failed run renders as the error text with its line, as in "Division by zero at 4", so an
    // error row checks where the script stopped as well as why.
    EXPECT_EQ(renderOutcome(h.run(GetParam().source)), GetParam().expected);
}

const Case kCases[] = {
    {"IntegerWrapsAtThe32BitEdge",
     "var I, J: Integer; begin I := MaxInt; J := I + 1; Print(IntToStr(J)); J := J - 1; Print(IntToStr(J));\n"
     "I := 65536; J := I * I; Print(IntToStr(J)); I := -2147483647 - 1; Print(IntToStr(I - 1)); end.",
     "-2147483648\n2147483647\n0\n2147483647\n"},
    {"InPlaceAddAndSubtractWrap",
     "var I: Integer; L: Int64; begin I := MaxInt; I := I + 1; Print(IntToStr(I)); I := I - 1; Print(IntToStr(I));\n"
     "L := StrToInt64('9223372036854775807'); L := L + 1; Print(Int64ToStr(L)); L := L - 1; I := 5; L := L + I;\n"
     "Print(Int64ToStr(L)); end.",
     "-2147483648\n2147483647\n-9223372036854775808\n-9223372036854775804\n"},
    {"LocalsInARoutineWrapToo",
     "function F(A, B: Integer): Integer; var T: Integer; begin T := A + B; Result := T * 2; end;\n"
     "begin Print(IntToStr(F(MaxInt, 1))); Print(IntToStr(F(MaxInt, -MaxInt))); end.",
     "0\n0\n"},
    {"Int64DoesNotWrapAt32Bits",
     "var L: Int64; I: Integer; begin I := MaxInt; L := I; L := L + 1; Print(Int64ToStr(L)); L := L * L;\n"
     "Print(Int64ToStr(L)); end.",
     "2147483648\n4611686018427387904\n"},
    {"DivAndModAtTheEdges",
     "var I, J: Integer; begin I := -2147483647 - 1; J := -1; Print(IntToStr(I div J)); Print(IntToStr(I mod J));\n"
     "J := 7; Print(IntToStr(-I div J) + ' ' + IntToStr(-17 mod J) + ' ' + IntToStr((I + 1) div 2)); end.",
     "-2147483648\n0\n306783378 -3 -1073741823\n"},
    {"ConstantDivisorsTruncateTowardZero",
     "var I: Integer; L: Int64; begin I := -2147483647 - 1; Print(IntToStr(I div 3) + ' ' + IntToStr(I mod 3) + ' ' +\n"
     "IntToStr(I div 1)); I := -17; Print(IntToStr(I div 5) + ' ' + IntToStr(I mod 5) + ' ' + IntToStr(I div -5));\n"
     "L := StrToInt64('-9223372036854775807') - 1; L := L div 10; Print(Int64ToStr(L)); L := L mod 1000003; Print(Int64ToStr(L)); end.",
     "-715827882 -2 -2147483648\n-3 -2 3\n-922337203685477580\n-167534\n"},
    {"DivisionByZeroNamesItsLine",
     "var I, J: Integer;\nbegin\n  J := 0;\n  I := 5 div J;\nend.",
     "error: Division by zero at 4"},
    {"NarrowTypesKeepTheirWrap",
     "var B: Byte; I: Integer; begin B := 250; I := 10; B := B + I; Print(IntToStr(B)); end.",
     "4\n"},
    {"ForBoundsAreFixedAtEntry",
     "var I, N, S: Integer; begin N := 3; S := 0; for I := 1 to N do begin N := N + 10; S := S + I; end;\n"
     "Print(IntToStr(S) + ' ' + IntToStr(I) + ' ' + IntToStr(N)); end.",
     "6 3 33\n"},
    {"ForUpToMaxIntEnds",
     "var I, C: Integer; begin C := 0; for I := MaxInt - 2 to MaxInt do C := C + 1; Print(IntToStr(C) + ' ' + IntToStr(I)); end.",
     "3 2147483647\n"},
    {"ForDownAndEmptyLoops",
     "procedure P; var I, S: Integer; begin S := 0; for I := 3 downto -2 do S := S * 10 + I + 2; Print(IntToStr(S));\n"
     "I := 42; for I := 5 to 1 do S := 0; for I := 1 downto 5 do S := 0; Print(IntToStr(S) + ' ' + IntToStr(I)); end;\n"
     "begin P; end.",
     "543210\n543210 42\n"},
    {"ForOverAGlobalFromARoutineWithBreakAndContinue",
     "var G: Integer; procedure P; var S: Integer; begin S := 0;\n"
     "for G := 1 to 10 do begin if G = 3 then continue; if G > 6 then break; S := S + G; end;\n"
     "Print(IntToStr(S) + ' ' + IntToStr(G)); end; begin P; end.",
     "18 7\n"},
    {"WhileAndRepeatTestAtTheirEdges",
     "var I, S: Integer; begin I := 10; while I < 10 do I := I + 100; S := 0; while (I > 0) and (S < 100) do\n"
     "begin S := S + I; I := I - 3; end; Print(IntToStr(I) + ' ' + IntToStr(S));\n"
     "repeat I := I + 1; if I = 0 then continue; S := S - 1; until I >= 2; Print(IntToStr(I) + ' ' + IntToStr(S)); end.",
     "-2 22\n2 19\n"},
    {"DynamicArrayReadsAndWrites",
     "var A: array of Integer; I, T: Integer; begin SetLength(A, 5); for I := 0 to 4 do A[I] := I * I;\n"
     "T := A[1]; A[1] := A[4]; A[4] := T; T := A[(1 + 4) div 2] + A[4 - 3];\n"
     "Print(IntToStr(A[1]) + ' ' + IntToStr(A[4]) + ' ' + IntToStr(T)); end.",
     "16 1 20\n"},
    {"StaticArrayWithALowBoundCopiesOnWrite",
     "type TA = array[5..7] of Integer; var A, B: TA; I: Integer; begin for I := 5 to 7 do A[I] := I;\n"
     "B := A; B[6] := 60; I := 7; A[I] := B[I - 1] + A[5]; Print(IntToStr(A[6]) + ' ' + IntToStr(B[6]) + ' ' + IntToStr(A[7])); end.",
     "6 60 65\n"},
    {"DynamicIndexOutOfRangeReading",
     "var A: array of Integer; I: Integer;\nbegin\n  SetLength(A, 3);\n  I := 3;\n  I := A[I];\nend.",
     "error: Out of range: 3 at 5"},
    {"DynamicIndexBelowZeroWriting",
     "var A: array of Integer; I: Integer;\nbegin\n  SetLength(A, 3);\n  I := -1;\n  A[I] := 1;\nend.",
     "error: Out of range: -1 at 5"},
    {"EmptyDynamicArray",
     "var A: array of Integer; I: Integer;\nbegin\n  I := A[0];\nend.",
     "error: Out of range: 0 at 3"},
    {"StaticIndexOutOfRange",
     "var A: array[1..3] of Integer; I: Integer;\nbegin\n  I := 0;\n  A[I] := 1;\nend.",
     "error: Out of range: 0 at 4"},
    {"StaticIndexOutOfRangeInACondition",
     "var A: array[1..3] of Integer; I: Integer;\nbegin\n  I := 4;\n  if A[I] > 0 then Print('x');\nend.",
     "error: Out of range: 4 at 4"},
    {"CharsBooleansAndDoublesMove",
     "var C, D: Char; B, E: Boolean; X, Y: Double; begin C := 'q'; D := C; B := True; E := B; X := 2.5; Y := X;\n"
     "if D = 'q' then Print(D); if E then Print('yes'); Print(FloatToStr(Y)); end.",
     "q\nyes\n2.5\n"},
};
INSTANTIATE_TEST_SUITE_P(Engine, RegisterForms, ::testing::ValuesIn(kCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The multiply-and-shift division by a constant gives what the divide instruction gives, at the
// edges of each divisor and of both integer widths.
TEST(RegisterForms, ConstantDivisorsAgreeWithTheDivideInstruction)
{
    // Takes every divisor up to 2000, then the neighbours of 2 to the 16th and 2 to the 30th, and
    // ends at 2 to the 31st minus 1, the largest that fits accepts.
    std::vector<int64_t> divisors;
    for (int64_t c = 1; c <= 2000; ++c) divisors.push_back(c);
    for (int64_t c : {65535LL, 65536LL, 65537LL, 1000000007LL, (1LL << 30) - 1, 1LL << 30, (1LL << 30) + 1,
                      (1LL << 31) - 2, (1LL << 31) - 1})
        divisors.push_back(c);
    // The fixed seed makes the random dividends the same in each run, so a failure can be
    // repeated.
    std::mt19937_64 rng(7);
    for (int64_t c : divisors) {
        ASSERT_TRUE(ConstDivisor::fits(c));
        const ConstDivisor d = ConstDivisor::of(c);
        // The quotient changes at multiples of c, so the values sit on both sides of them: for c =
        // 7, 6 gives 0 and 7 gives 1, while -6 gives 0 and -7 gives -1. INT32_MAX / c * c is the
        // largest multiple within 32 bits; for c = 10 that is 2147483640, and one less must give a
        // quotient one smaller.
        std::vector<int64_t> xs = {0, 1, -1, c - 1, c, c + 1, -c + 1, -c, -c - 1, 2 * c - 1, 2 * c, INT32_MAX, INT32_MIN,
                                   INT32_MIN + 1, INT32_MAX - 1, (1LL << 31), -(1LL << 31) - 1, INT64_MAX, INT64_MIN,
                                   INT64_MIN + 1, INT32_MAX / c * c, INT32_MAX / c * c - 1};
        // The cast keeps the low 32 bits, which yields negative as well as positive dividends. The
        // next loop uses the full 64 bits.
        for (int k = 0; k < 64; ++k) xs.push_back(int64_t(int32_t(rng())));
        for (int k = 0; k < 8; ++k) xs.push_back(int64_t(rng()));
        for (int64_t x : xs) {
            // C++ division truncates toward zero, as the script's div does. Since c is positive, x
            // / c cannot overflow, even for INT64_MIN.
            ASSERT_EQ(d.quotient(x), x / c) << x << " div " << c;
            ASSERT_EQ(d.remainder(x), x % c) << x << " mod " << c;
        }
    }
    // Zero, negative numbers and 2 to the 31st lie outside the range that fits accepts, so callers
    // must ask it before calling of.
    EXPECT_FALSE(ConstDivisor::fits(0));
    EXPECT_FALSE(ConstDivisor::fits(-3));
    EXPECT_FALSE(ConstDivisor::fits(int64_t(1) << 31));
}

// Each back-edge and each call takes one step: a loop of n back-edges runs with a cap of n + 1 and
// stops with a cap of n, whichever instruction closes it.
TEST(RegisterForms, EveryBackEdgeTakesOneStep)
{
    // Here steps is the exact number the script uses up, counting back-edges and calls together.
    struct Loop
    {
        const char *source;
        uint64_t steps;
    };
    // A for or repeat loop of ten rounds has nine back-edges, because the last round falls
    // through. A while loop has ten, since each round returns to the test at the top. In the last
    // row four back-edges and five calls to P make 9.
    const Loop loops[] = {
        {"var I, S: Integer; begin for I := 1 to 10 do S := S + I; end.", 9},
        {"var I: Integer; begin I := 0; while I < 10 do I := I + 1; end.", 10},
        {"var I: Integer; begin I := 0; repeat I := I + 1; until I = 10; end.", 9},
        {"var I: Integer; B: Boolean; begin I := 0; B := True; while B do begin I := I + 1; B := I < 10; end; end.", 10},
        {"procedure P; begin end; var I: Integer; begin for I := 1 to 5 do P; end.", 9},
    };
    for (const Loop &l : loops) {
        Harness h;
        // The cap must exceed the steps used, so steps + 1 lets the script finish. The second run
        // lowers it by one, and the stop is reported with the same code as a cancelled token.
        h.options.stepCap = l.steps + 1;
        Outcome o = h.run(l.source);
        EXPECT_FALSE(o.error) << l.source;
        h.options.stepCap = l.steps;
        o = h.run(l.source);
        ASSERT_TRUE(o.error) << l.source;
        EXPECT_EQ(o.error->code, ErrorCode::Cancelled) << l.source;
    }
}

TEST(RegisterForms, ACancelledTokenStopsEveryFusedLoop)
{
    const char *sources[] = {
        "var I, S: Integer; begin for I := 0 to MaxInt do S := S + I mod 7; end.",
        "var I: Integer; begin for I := MaxInt downto 0 do ; end.",
        "var I: Integer; begin while I >= 0 do I := I + 0; end.",
        "var I: Integer; begin repeat I := I - 0; until I > 0; end.",
        "var A: array of Integer; I: Integer; begin SetLength(A, 2); while A[I] = 0 do A[I] := 0; end.",
    };
    for (const char *s : sources) {
        Harness h;
        CancelToken cancel;
        // Cancelling before the run needs no second thread and no timing: the loop has to notice a
        // token that is already set.
        cancel.cancel();
        Outcome o = h.run(s, cancel);
        ASSERT_TRUE(o.error) << s;
        EXPECT_EQ(o.error->code, ErrorCode::Cancelled) << s;
    }
}

} // namespace
} // namespace qo::script::test
