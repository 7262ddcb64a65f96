// SPDX-License-Identifier: GPL-3.0-or-later
// Limits that must bound only what they are for: expression nesting, not expression length; call
// depth by the memory it takes; the data budget, not the program's own code.
#include "script_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace qo::script::test {
namespace {

// Sets a sum of 1200 terms against 1200 nested parentheses: both are about the same size, but only
// the nesting may count against the depth limit.
TEST(Limits, LongFlatSumCompilesDeepNestingDoesNot)
{
    std::string sum = "1";
    for (int k = 2; k <= 1200; ++k) sum += " + 1";
    Harness h;
    Outcome o = h.run("var I: Integer;\nbegin\n  I := " + sum + ";\n  Print(IntToStr(I));\nend.");
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    EXPECT_EQ(o.output, "1200\n");

    // Multiplication binds tighter than subtraction, so this reads as 2 * 1 - 0 * 1 - 0 * 1 and so
    // on to a last - 0. Each term after the first is zero, and the value stays 2.
    std::string product = "2";
    for (int k = 0; k < 1200; ++k) product += " * 1 - 0";
    o = h.run("var I: Integer;\nbegin\n  I := " + product + ";\n  Print(IntToStr(I));\nend.");
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    EXPECT_EQ(o.output, "2\n");

    // The longest chain the later passes take; one more term is refused with a message that says so.
    std::string longest = "1";
    // Ten thousand operators join 10001 ones, hence the output. The run after it adds one more
    // operator and must fail to compile.
    for (int k = 0; k < 10000; ++k) longest += "+1";
    o = h.run("var I: Integer;\nbegin\n  I := " + longest + ";\n  Print(IntToStr(I));\nend.");
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    EXPECT_EQ(o.output, "10001\n");
    o = h.run("var I: Integer;\nbegin\n  I := " + longest + "+1;\nend.");
    EXPECT_FALSE(o.compiled);
    EXPECT_NE(o.firstMessage.find("Expression too long"), std::string::npos) << o.firstMessage;

    std::string nested = std::string(1200, '(') + "1" + std::string(1200, ')');
    o = h.run("var I: Integer;\nbegin\n  I := " + nested + ";\nend.");
    EXPECT_FALSE(o.compiled);
    EXPECT_NE(o.firstMessage.find("Nesting too deep"), std::string::npos) << o.firstMessage;
}

// Sum(20000) holds 20001 calls open at once, down to N = 0, and returns 20000 * 20001 / 2 =
// 200010000, which fits a 32-bit Integer.
constexpr char kDeepSum[] = "function Sum(N: Integer): Integer;\n"
                            "begin\n"
                            "  if N = 0 then Result := 0 else Result := N + Sum(N - 1);\n"
                            "end;\n"
                            "begin Print(IntToStr(Sum(20000))); end.";

TEST(Limits, DeepRecursionRunsWithinTheBudget)
{
    Harness h;
    Outcome o = h.run(kDeepSum);
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    // The streamed text is evaluated only when the check fails, so error is read only when it is
    // set.
    EXPECT_FALSE(o.error) << o.error->text();
    EXPECT_EQ(o.output, "200010000\n");

    // The frames are charged: a budget that holds the stack but not the frames stops the descent.
    Harness tight;
    // This comes to 2397152 bytes: past the first 2 MiB, 20001 open calls would have about 15
    // bytes each.
    tight.options.memoryBudget = (size_t(2) << 20) + 300000;
    o = tight.run(kDeepSum);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Stack overflow");

    // The fixed bound still holds below the budget.
    Harness bounded;
    bounded.options.maxCallDepth = 64;
    o = bounded.run(kDeepSum);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Stack overflow");
}

TEST(Limits, OutOfMemoryInARoutineNamesItsLine)
{
    Harness h;
    // 8 MiB is 8388608 bytes. A string that doubles from one character has that many characters
    // after 23 rounds, so the loop hits the budget quickly. The two runs below use the same
    // options.
    h.options.memoryBudget = size_t(8) << 20;
    Outcome o = h.run("procedure Grow;\n"
                      "var S: String;\n"
                      "begin\n"
                      "  S := 'x';\n"
                      "  while True do\n"
                      "    S := S + S;\n"
                      "end;\n"
                      "begin\n"
                      "  Grow;\n"
                      "end.");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Out of memory");
    EXPECT_EQ(o.error->proc, 1);
    EXPECT_EQ(o.error->line, 6);

    o = h.run("procedure Big;\n"
              "var A: array[1..1000000] of String;\n"
              "begin\n"
              "  A[1] := 'x';\n"
              "end;\n"
              "begin\n"
              "  Big;\n"
              "end.");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Out of memory");
    EXPECT_EQ(o.error->proc, 1);
    EXPECT_EQ(o.error->line, 2);

    // Here an object's method takes the memory, and the error must still name the script line that
    // made the call.
    o = h.run("procedure Fill;\n"
              "var L: TStringList;\n"
              "begin\n"
              "  L := TStringList.Create;\n"
              "  while True do\n"
              "    L.Add('some text to fill the list');\n"
              "end;\n"
              "begin\n"
              "  Fill;\n"
              "end.");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Out of memory");
    EXPECT_EQ(o.error->proc, 1);
    EXPECT_EQ(o.error->line, 6);
}

TEST(Limits, ProgramCodeIsNotChargedToTheDataBudget)
{
    std::string src = "var I: Integer;\nbegin\n  I := 0;\n";
    // The values of k % 1000 add up to 499500 in each block of 1000 statements, and 300 blocks
    // give 149850000.
    for (int k = 0; k < 300000; ++k) src += "  I := I + " + std::to_string(k % 1000) + ";\n";
    src += "  Print(IntToStr(I));\nend.";
    Harness h;
    Outcome o = h.run(src);
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    ASSERT_TRUE(o.loaded) << (o.error ? o.error->text() : "");
    EXPECT_FALSE(o.error) << o.error->text();
    EXPECT_EQ(o.output, "149850000\n");
}

} // namespace
} // namespace qo::script::test
