// SPDX-License-Identifier: GPL-3.0-or-later
// The named globals used from eight threads at once (run under ThreadSanitizer to check the
// lock), the bound on String globals, and the maze positions: computed in 64 bits and readable
// to the last character written.
#include "library_fixture.h"

#include <thread>
#include <vector>

using namespace qo;
using namespace qo::scripting;
using qo::test::LibraryFixture;

// Checks the named script globals and the maze, first directly on NamedGlobals and GameState, then
// through scripts run by the library fixture. The direct tests cover use from several threads and
// the byte count kept for String values. The fixture tests show what a script sees when a set is
// refused, and how large maze positions behave.
TEST(NamedGlobalsThreads, EightThreadsKeepTheirOwnValues)
{
    NamedGlobals globals;
    GameState game;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const QByteArray mine = "thread" + QByteArray::number(t);
            for (int k = 0; k < 400; ++k) {
                globals.set(GlobalType::Integer, mine, std::int32_t(k));
                globals.set(GlobalType::String, mine, QByteArray::number(k));
                // Read back in upper case, since names are matched without regard to case.
                if (std::get<std::int32_t>(globals.get(GlobalType::Integer, mine.toUpper())) != k
                    || std::get<QByteArray>(globals.get(GlobalType::String, mine)) != QByteArray::number(k))
                    ++wrong;
                globals.get(GlobalType::Real, "shared");
                game.setData(1 + t, QByteArray::number(k));
                game.setMazeChar(1 + t, char('a' + t));
                // No thread sets this name, so releasing it while the others write must leave
                // their values alone.
                if (k % 50 == 0)
                    globals.release("nobody");
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Slot 8 belongs to thread 7, whose last round writes 399.
    EXPECT_EQ(game.data(8), "399");
    // Each of the eight names ends with the three bytes of "399", since a new value replaces the
    // old one in the count.
    EXPECT_EQ(globals.stringBytes(), 8 * 3);
}

TEST(NamedGlobalsThreads, StringValuesStayWithinTheirBound)
{
    NamedGlobals g;
    g.setStringBound(100);
    EXPECT_TRUE(g.set(GlobalType::String, "a", QByteArray(60, 'a')));
    // 60 + 60 would pass the bound of 100, so the set is refused and "b" stays empty.
    EXPECT_FALSE(g.set(GlobalType::String, "b", QByteArray(60, 'b')));
    EXPECT_EQ(std::get<QByteArray>(g.get(GlobalType::String, "b")), QByteArray());
    // The old 60 bytes are given back, which leaves 10 and makes room for the next 60.
    EXPECT_TRUE(g.set(GlobalType::String, "a", QByteArray(10, 'a'))) << "a smaller value replaces";
    EXPECT_TRUE(g.set(GlobalType::String, "b", QByteArray(60, 'b')));
    EXPECT_EQ(g.stringBytes(), 70);
    g.clear(GlobalType::String, "b");
    EXPECT_EQ(g.stringBytes(), 10);
    g.release("A");
    EXPECT_EQ(g.stringBytes(), 0);
    // Exactly the bound is still allowed.
    EXPECT_TRUE(g.set(GlobalType::String, "c", QByteArray(100, 'c')));
    g.clearAll();
    EXPECT_EQ(g.stringBytes(), 0);
}

using GlobalsAndMaze = LibraryFixture;

TEST_F(GlobalsAndMaze, PastTheBoundASetIsOutOfMemory)
{
    services->globals.setStringBound(1000);
    ASSERT_NO_FATAL_FAILURE(runClient("SetGlobalString('big', StringOfChar('x', 600)); SetGlobalString('more', "
                                      "StringOfChar('y', 600)); SetGlobalInteger('after', 1);"));
    const QByteArrayList log = chatLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("[Client Runtime Error] : Out of memory")) << log[0].constData();
    EXPECT_EQ(std::get<QByteArray>(services->globals.get(GlobalType::String, "big")).size(), 600);
    // The refused set (600 + 600 is over 1000) ends the script, so the third statement never runs
    // and the Integer reads as 0.
    EXPECT_EQ(std::get<std::int32_t>(services->globals.get(GlobalType::Integer, "after")), 0);
}

TEST_F(GlobalsAndMaze, MazePositionsNeverWrapAndReadToTheEnd)
{
    // (1156337350 - 1) * 26 + 1 is 3 modulo 2^32: in 32 bits it would land on position 3.
    ASSERT_NO_FATAL_FAILURE(runRoom("SetMazeChar(1, 1156337350, 'x'); SetMazeRoom(1024, 'z');"
                                    "if MazeChar(1, 1156337350) = #0 then SendData('none');"
                                    "SendData(MazeRoom(1024) + IntToStr(Length(GameMaze)));"
                                    "SetMazeChar(3, 2, '#'); SendData(MazeChar(3, 2));"));
    // "none" shows that the far position reads as #0, and "z1024" that the last character written
    // can be read and sets the length. Column 3 of row 2 is position 26 + 3 = 29.
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[SEND DATA ]none", "[SEND DATA ]z1024", "[SEND DATA ]#"}));
    // Index 2 is position 3, where a wrapped write would have left its 'x'.
    EXPECT_EQ(services->game.text(GameText::Maze).at(2), ' ');
}
