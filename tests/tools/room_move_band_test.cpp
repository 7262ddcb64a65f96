// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/room_move_band.h"

#include "connection/room_record.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qo;
using namespace qo::tools;

namespace {

// Presses the room move band at given x positions and checks the question asked and the line sent.
// Each case builds a Band, which puts a fake host, recorded prompts and a connected test context
// under a RoomMoveBand. A press goes through the host's state, then the question, then the sender.
// The prompts can run a hook before they answer, so a test can change that shared state between
// the press and the sending.
struct Host : RoomMoveBandHost {
    bool bandVisible() const override { return band; }
    bool authorIconVisible() const override { return author; }
    bool roomEditorActive() const override { return editor; }
    bool band = true, author = true, editor = false;
};

// Answers Yes, after running `during` as the question's event loop could.
struct AnsweringPrompts : test::ScriptedPrompts {
    bool askYesNo(const QString &question) override
    {
        asked << question;
        if (during)
            during();
        return true;
    }
    // Empty unless a test sets it; askYesNo tests for that, since calling an empty std::function
    // throws.
    std::function<void()> during;
};

struct Band {
    test::ContextFixture c;
    AnsweringPrompts prompts;
    Host host;
    // Declared last, so the context, prompts and host it is built from exist before it and are
    // destroyed after it.
    RoomMoveBand band{c.ctx, prompts, host};
    Band()
    {
        c.session.connected = true;
        c.room.setName("Attic");
    }
};

} // namespace

TEST(RoomMoveBand, PressAndHoverBordersDiffer)
{
    // The hint and the move change at different x: 14 and 15 already move up while the hint still
    // names the delete, and 33 still moves up under the hint for down.
    const std::tuple<int, RoomMove, const char *> cases[] = {
        {0, RoomMove::Delete, "Delete Room."},        {13, RoomMove::Delete, "Delete Room."},
        {14, RoomMove::Up, "Delete Room."},           {15, RoomMove::Up, "Delete Room."},
        {16, RoomMove::Up, "Move Room Up The List."}, {33, RoomMove::Up, "Move Room Down The List."},
        {34, RoomMove::Down, "Move Room Down The List."}, {47, RoomMove::Down, "Move Room Down The List."},
    };
    for (const auto &[x, move, hint] : cases) {
        EXPECT_EQ(roomMoveAt(x), move) << x;
        EXPECT_EQ(roomMoveHint(x), QByteArray(hint)) << x;
    }
    EXPECT_FALSE(roomMoveHint(48));
}

TEST(RoomMoveBand, YesSendsTheLineForTheRoomAsked)
{
    const std::pair<int, QByteArray> presses[] = {{5, "[DELETEROOM]"}, {20, "[MOVEROOMUP]1"}, {40, "[MOVEROOMDN]1"}};
    for (const auto &[x, line] : presses) {
        Band b;
        b.band.press(x);
        EXPECT_EQ(b.c.sender.lines, QList<QByteArray>{line}) << x;
    }
    Band b;
    b.band.press(14);
    EXPECT_EQ(b.prompts.asked, QStringList{"Are you sure you want to move the room?"});
}

// The question's event loop may take me to another room, drop the connection or hide the author
// icon: then nothing is sent. A hidden band, an open room editor, or no author icon for a delete
// asks nothing.
TEST(RoomMoveBand, NothingGoesWhenTheRoomOrConnectionChangedDuringTheQuestion)
{
    // Each hook changes one condition and the answer is still Yes. Raising connectGeneration
    // leaves connected true, so only the generation tells that the connection is another one.
    const std::function<void(Band &)> changes[] = {
        [](Band &b) { b.c.room.setName("Cellar"); },
        [](Band &b) { b.c.session.connected = false; },
        [](Band &b) { ++b.c.session.connectGeneration; },
        [](Band &b) { b.host.author = false; },
    };
    for (const auto &change : changes) {
        Band b;
        b.prompts.during = [&] { change(b); };
        b.band.press(40);
        EXPECT_TRUE(b.c.sender.lines.isEmpty());
    }
    Band hidden;
    hidden.host.band = false;
    hidden.band.press(20);
    Band editing;
    editing.host.editor = true;
    editing.band.press(20);
    Band noAuthor;
    noAuthor.host.author = false;
    noAuthor.band.press(5);
    for (Band *b : {&hidden, &editing, &noAuthor})
        EXPECT_TRUE(b->prompts.asked.isEmpty());
}
