// SPDX-License-Identifier: GPL-3.0-or-later
// Runs share their stacks through a pool: whatever one run left behind (deep frames, a run-time
// error or a cancel in the middle of them) is cleared before the next run takes the stack.
#include "script_harness.h"

#include <gtest/gtest.h>

#include <thread>

namespace qo::script::test {
namespace {

constexpr char kDirty[] = "procedure Deep(N: Integer; S: String);\n"
                          "var T: String; K: Integer;\n"
                          "begin T := S + 'x'; K := N * 7;\n"
                          "  if N = 0 then K := K div N;\n" // division by zero at the bottom
                          "  Deep(N - 1, T);\n"
                          "end;\n"
                          "begin Deep(300, 'abc'); end.";

constexpr char kFresh[] = "procedure Look(N: Integer);\n"
                          "var T: String; K: Integer;\n"
                          "begin\n"
                          "  if (T <> '') or (K <> 0) then Print('stale ' + IntToStr(N));\n"
                          "  if N > 0 then Look(N - 1);\n"
                          "end;\n"
                          "begin Look(300); Print('done'); end.";

TEST(StackReuse, TheNextRunFindsItsStackClean)
{
    Harness h;
    for (int round = 0; round < 3; ++round) {
        const Outcome dirty = h.run(kDirty);
        ASSERT_TRUE(dirty.error);
        EXPECT_EQ(dirty.error->code, ErrorCode::DivisionByZero);

        // A cancel while the frames are deep leaves them behind as well.
        CancelToken cancel;
        std::thread stop([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancel.cancel();
        });
        const Outcome cancelled = h.run("procedure Spin(N: Integer; S: String); var T: String;\n"
                                        "begin T := S + 'y'; if N > 0 then Spin(N - 1, T) else while True do ; end;\n"
                                        "begin Spin(200, 'q'); end.",
                                        cancel);
        stop.join();
        ASSERT_TRUE(cancelled.error);

        const Outcome fresh = h.run(kFresh);
        EXPECT_FALSE(fresh.error);
        EXPECT_EQ(fresh.output, "done\n");
    }
}

} // namespace
} // namespace qo::script::test
