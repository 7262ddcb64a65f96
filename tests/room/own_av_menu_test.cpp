// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/own_av_menu.h"

#include "connection/room_change.h"
#include "fake_timers.h"
#include "room/step_sequencer.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/scripted_prompts.h"

#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// Answers the name query, and lets a test act while it is open.
class NamePrompts : public qo::test::ScriptedPrompts {
public:
    // Runs the hook before the scripted answer is handed back, so whatever it changes happens
    // after the menu has asked and before it gets the name.
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                      const QByteArray &initial) override
    {
        if (duringQuery)
            duringQuery();
        return ScriptedPrompts::askText(caption, prompt, masked, initial);
    }
    // Empty unless a test sets it; calling an empty std::function throws, hence the check in
    // askText.
    std::function<void()> duringQuery;
};

// Members are built in declaration order, and menu takes references to nearly all the others, so
// it must stay below them, as seq must stay below timers.
struct Fixture {
    qo::test::ContextFixture c;
    qo::test::RecordingOwnAvatar own;
    qo::test::RecordingInputWindows windows;
    NamePrompts prompts;
    qo::test::FakeTimers timers;
    StepSequencer seq{timers.generations(), timers.schedule()};
    RoomChange change{c.ctx, c.media, c.view};
    OwnAvMenu menu{c.ctx, c.view, prompts, own, windows, windows, seq, change};
    RoomUsers &users = c.users;
    qo::test::RecordingSender &sender = c.sender;

    Fixture()
    {
        users[0].setName("Me");
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        users.myRoomNumber = 4;
        c.session.connected = true;
        c.session.connectGeneration = 1;
    }
    // Triggers the item and returns only the lines it sent, since taken() also empties the sender.
    // A missing caption fails the test without a null call; ASSERT_NE would not compile in a
    // function that returns a value.
    QList<QByteArray> run(const char *caption)
    {
        QAction *a = menu.action(QString::fromLatin1(caption));
        EXPECT_NE(a, nullptr) << caption;
        if (a)
            a->trigger();
        return sender.taken();
    }
};

} // namespace

TEST(OwnAvMenu, TogglesSendTheOppositeLineAndLeaveTheFlagsToTheEcho)
{
    struct Case {
        const char *caption;
        std::uint8_t RoomUserRec::*flag;
        const char *whenClear, *whenSet;
    };
    const Case cases[] = {
        {"Flip AV", &RoomUserRec::flip, "[FLIP ON   ]", "[FLIP OFF  ]"},
        {"Small AV", &RoomUserRec::small, "[SMALL ON  ]", "[SMALL OFF ]"},
        {"Upside Down AV", &RoomUserRec::upsideDown, "[UPSIDE ON ]", "[UPSIDE OFF]"},
    };
    for (const Case &c : cases) {
        // A new fixture per case, so a flag set for one item cannot change the line the next one
        // sends.
        Fixture f;
        EXPECT_EQ(f.run(c.caption), QList<QByteArray>{c.whenClear}) << c.caption;
        EXPECT_EQ(f.users[0].*c.flag, 0) << c.caption; // unchanged until the server echoes it
        // Plays the server's echo by hand; the same item must now send its OFF line.
        f.users[0].*c.flag = 1;
        EXPECT_EQ(f.run(c.caption), QList<QByteArray>{c.whenSet}) << c.caption;
    }
    Fixture f;
    // All three OFF lines go out although no flag is set in this new fixture.
    EXPECT_EQ(f.run("Normal AV"), (QList<QByteArray>{"[FLIP OFF  ]", "[SMALL OFF ]", "[UPSIDE OFF]"}));
    // The main window's small buttons reach the same items by handler name.
    EXPECT_TRUE(f.menu.trigger(QStringLiteral("SmallAV1")));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[SMALL ON  ]"});
    EXPECT_FALSE(f.menu.trigger(QStringLiteral("NoSuchItem")));
}

TEST(OwnAvMenu, ZStaysInRangeAndNeedsTheConnection)
{
    Fixture f;
    f.users[0].z = 255;
    // A step up from 255 sends 255, not 256, and the step down then counts from 255 to 254.
    EXPECT_EQ(f.run("Z+"), QList<QByteArray>{"[SET MY Z  ]255"});
    EXPECT_EQ(f.run("Z-"), QList<QByteArray>{"[SET MY Z  ]254"});
    f.users[0].z = 0;
    // The lower end holds too: 0 is sent again, not -1.
    EXPECT_EQ(f.run("Z-"), QList<QByteArray>{"[SET MY Z  ]0"});
    f.c.session.connected = false;
    EXPECT_TRUE(f.run("Z+").isEmpty());
}

TEST(OwnAvMenu, ChangeMyNameSendsNameYAndTheNameOnlyForTheSameConnection)
{
    Fixture f;
    // Becomes the number before the comma in "[NAMECHANGE]201,Neo".
    f.users[0].av.props[0].setAnchor(qo::avatars::Anchor::NameY, 201);
    // One answer per query, in order: the first run sends nothing, the second sends Neo, and
    // Trinity is given while the connection changes.
    f.prompts.texts = {std::nullopt, QByteArray("Neo"), QByteArray("Trinity")}; // Cancel first
    EXPECT_TRUE(f.run("Change My Name").isEmpty());
    EXPECT_EQ(f.run("Change My Name"), QList<QByteArray>{"[NAMECHANGE]201,Neo"});
    EXPECT_EQ(f.windows.taken(), QByteArrayList{"my name Neo"});
    EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("Enter New Name:: Name:"));
    // The generation goes from 1 to 2 while connected stays true, so a check of connected alone
    // would send Trinity to the new connection.
    f.prompts.duringQuery = [&f] { ++f.c.session.connectGeneration; }; // reconnected while the query was open
    EXPECT_TRUE(f.run("Change My Name").isEmpty());
    // taken() above emptied the list, so the windows have not been told of Trinity either.
    EXPECT_TRUE(f.windows.calls.isEmpty());
    EXPECT_EQ(f.c.chat.lines.last(), "The connection changed: your name was not changed.");
}

TEST(OwnAvMenu, BalloonsPopNakedAndTheRoomImage)
{
    Fixture f;
    f.users[0].balloonCount = 3;
    f.run("Clear My Talk Baloons");
    EXPECT_EQ(f.users[0].balloonCount, 0);
    EXPECT_EQ(f.c.view.redraws, 1);
    // Pop leaves at once and enters my room again after its pause.
    EXPECT_EQ(f.run("Pop"), QList<QByteArray>{"[LEFT ROOM ]"});
    // The second step waits on the fake clock, so it runs here without real waiting; the 4 is
    // myRoomNumber from the fixture.
    f.timers.advance(200);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ENTER ROOM]4"});
    // Naked is my own AV's get-naked.
    f.run("Naked");
    EXPECT_EQ(f.own.calls, QByteArrayList{"naked"});
    f.run("Remove Room Image");
    f.run("Delete Room Image");
    EXPECT_EQ(f.windows.taken(), (QByteArrayList{"remove room image", "delete room image"}));
}
