// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/user_context_menu.h"

#include "avatars/record_file.h"
#include "fake_timers.h"
#include "room/step_sequencer.h"
#include "scripting/host_services.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

// Answers from the script, and lets a test act while a dialog is open.
class DialogPrompts : public qo::test::ScriptedPrompts {
public:
    // The hook runs before the answer is returned, so whatever it changes has already happened
    // when the menu gets the text. This is how the tests show that the menu checks its target
    // again after a dialog.
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                      const QByteArray &initial) override
    {
        if (duringDialog)
            duringDialog();
        return ScriptedPrompts::askText(caption, prompt, masked, initial);
    }
    std::optional<QString> askOpenPath(const QString &caption, const QString &folder, const QString &filter) override
    {
        if (duringDialog)
            duringDialog();
        return ScriptedPrompts::askOpenPath(caption, folder, filter);
    }
    // Stays set until it is replaced, so it runs again at each later dialog of the same test.
    // While empty it is skipped.
    std::function<void()> duringDialog;
};

// The menu is declared after the prompts, timers, sequencer, windows and services it is given, as
// members are built in that order. The one recording window object stands in for three of the
// menu's arguments.
struct Fixture {
    qo::test::ContextFixture c;
    qo::test::RecordingInputWindows windows;
    DialogPrompts prompts;
    qo::test::FakeTimers timers;
    StepSequencer seq{timers.generations(), timers.schedule()};
    qo::scripting::HostServices services;
    UserContextMenu menu{c.ctx, c.view, prompts, seq, windows, windows, windows, services};
    RoomUsers &users = c.users;
    RoomLocalState &local = c.local;
    RecordingSender &sender = c.sender;
    RecordingChatLog &chat = c.chat;

    Fixture()
    {
        users[0].setName("Me");
        users[1].setName("Bob");
        users[1].x = 100;
        users[1].y = 200;
        // Makes slots 0 and 1 the ones in use; a test lowers it to 0 to let Bob leave.
        users.setLastUserIndex(1);
        c.session.connected = true;
        services.users = &users;
    }
    void trigger(const char *caption)
    {
        QAction *a = menu.action(QString::fromLatin1(caption));
        // A failed assertion ends this helper, not the test that called it.
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
    }
};

} // namespace

TEST(UserContextMenu, ModerationIsOffUntilEnabledAndActsOnTheBoundUser)
{
    Fixture f;
    QAction *moderation = f.menu.menu()->actions().first();
    EXPECT_EQ(moderation->text(), "Moderation");
    EXPECT_FALSE(moderation->isEnabled());
    f.menu.setModerationEnabled(true);
    EXPECT_TRUE(moderation->isEnabled());
    ASSERT_TRUE(f.menu.bind(1));
    f.trigger("Kick (Disconnect)");
    // The tag is padded with spaces to ten characters inside the brackets.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[KICK      ] Bob"});
    f.users[1].setName("Cid"); // Bob left and Cid took the slot
    // Slot 1 is still in use, so checking the index would not be enough: the menu must notice that
    // it no longer holds the user it was bound to.
    f.trigger("Kick (Disconnect)");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), kTargetGoneLine);
}

TEST(UserContextMenu, UserToolsUseTheChatInputOrTheDialogAndCancelSendsNothing)
{
    Fixture f;
    ASSERT_TRUE(f.menu.bind(1));
    // Both numbers are out of range and come out limited: 800 becomes 690 and -40 becomes -25. The
    // 3 before Bob in the sent line is the length of his name.
    f.windows.chatLine = "800,-40";
    f.trigger("Move To");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[DOFUNCTION]3Bob[MOVESELFTO]690,-25"});
    EXPECT_TRUE(f.windows.chatLine.isEmpty());
    EXPECT_TRUE(f.prompts.asked.isEmpty()); // the chat line's text answers without a box

    f.prompts.texts = {std::nullopt}; // Cancel
    f.trigger("Send To Server");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("Send Bob to another server.: Send To(qoc://address:port:mediaport):"));

    // This move is relative to Bob's place at (100, 200): x becomes 100 + 10 = 110, and "abc"
    // counts as 0, so y stays 200.
    f.prompts.texts = {QByteArray("10,abc")};
    f.trigger("Move +/-");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[DOFUNCTION]3Bob[MOVESELFTO]110,200"});

    f.prompts.texts = {QByteArray("host:1:2")};
    f.prompts.duringDialog = [&f] { f.users.setLastUserIndex(0); }; // Bob leaves while the box is open
    f.trigger("Send To Server");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), kTargetGoneLine);
}

TEST(UserContextMenu, LocalListItems)
{
    Fixture f;
    f.users[1].userId = "u-bob";
    ASSERT_TRUE(f.menu.bind(1));
    f.trigger("Ignore");
    f.trigger("Add to whisper list");
    // Adding the same user twice leaves one entry.
    f.trigger("Add to whisper list");
    EXPECT_EQ(f.local.ignoreList.count, 1);
    EXPECT_EQ(f.local.whispers.count, 1);
    f.trigger("Stop Ignoring");
    EXPECT_EQ(f.local.ignoreList.count, 0);
    f.trigger("Clear entire whisper list");
    EXPECT_EQ(f.local.whispers.count, 0);
}

TEST(UserContextMenu, SpoofTakesTheChatInputOrTheBoxAndCancelSendsNothing)
{
    Fixture f;
    ASSERT_TRUE(f.menu.bind(1));
    f.windows.chatLine = "boo";
    f.trigger("Spoof");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ROOMSPEACH]|Bob|boo"});
    // Two answers for the two triggers below, used in order: Cancel first, then an empty text.
    f.prompts.texts = {std::nullopt, QByteArray()};
    f.trigger("Spoof");
    f.trigger("Spoof"); // an empty text sends nothing
    EXPECT_TRUE(f.sender.taken().isEmpty());
    f.prompts.texts = {QByteArray("hello")};
    f.prompts.duringDialog = [&f] { ++f.timers.gens.room; }; // the room changed while the box was open
    f.trigger("Spoof");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // Bob is still in his slot, so it is the changed room generation that stops the line, with
    // another notice than for a target who has gone.
    EXPECT_EQ(f.chat.lines.last(), "The room or the connection changed: nothing was sent.");
}

TEST(UserContextMenu, ShareBlobWearsItThenConfirmsAndOffersAfterTwoWaits)
{
    qo::test::TempAppDir dir;
    qo::avatars::BlobRec blob;
    // The identifier differs from the file name Star.blb, so the sent lines show which of the two
    // was used where.
    blob.setId("B0042.blb");
    QString error;
    QDir().mkpath(dir.file("blobs"));
    ASSERT_TRUE(qo::avatars::writeBlobFile(dir.file("blobs/Star.blb"), blob, &error)) << error.toStdString();

    Fixture f;
    // The wearing of the sprite goes out through the services, so they need the same recording
    // sender as the menu.
    f.services.sender = &f.sender;
    ASSERT_TRUE(f.menu.bind(1));
    f.prompts.paths = {std::nullopt}; // Cancel
    f.trigger("Share BLB");
    // Cancel must leave no step waiting in the sequencer.
    EXPECT_TRUE(f.timers.due.empty());
    EXPECT_TRUE(f.prompts.asked.last().startsWith(QStringLiteral("Share BLB: ")));
    EXPECT_TRUE(f.prompts.asked.last().endsWith(QStringLiteral("/blobs")));

    f.prompts.paths = {dir.file("blobs/Star.blb")};
    f.trigger("Share BLB");
    // The sprite is worn at once (the script library's CreateSpriteByName).
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[OFFER BLOB][B0042.blb]1"});
    // One millisecond short of the first wait, so the chat line must not be there yet.
    f.timers.advance(749);
    EXPECT_FALSE(f.chat.lines.contains("You have offered Bob Star.blb."));
    f.timers.advance(1);
    EXPECT_EQ(f.chat.lines.last(), "You have offered Bob Star.blb.");
    // The confirmation comes first; the offer itself follows after a second wait of 750 ms.
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.timers.advance(750);
    // The offer names the file without its ending, then the blob's identifier, then the user.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[BLBOFFERED]Star|B0042.blb|Bob"});

    // A room change between the waits drops the offer.
    f.prompts.paths = {dir.file("blobs/Star.blb")};
    f.trigger("Share BLB");
    f.timers.advance(750);
    // Falls after the confirmation but before the offer, so the wearing line is all that was sent.
    ++f.timers.gens.room;
    f.timers.advance(750);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[OFFER BLOB][B0042.blb]1"});

    // The connection went while the dialog was open: nothing is worn or sent.
    f.prompts.paths = {dir.file("blobs/Star.blb")};
    // The generations are left alone here: a closed connection must stop the sharing by itself,
    // before the sprite is worn.
    f.prompts.duringDialog = [&f] { f.c.session.connected = false; };
    f.trigger("Share BLB");
    EXPECT_TRUE(f.timers.due.empty());
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), "The room or the connection changed: nothing was sent.");
}

TEST(UserContextMenu, NakedAndClearTalkBalloonsChangeOnlyTheTarget)
{
    Fixture f;
    // Both users start with three frames, so a change to the wrong one would show.
    f.users[1].av.frameCount = 3;
    f.users[0].av.frameCount = 3;
    f.users[1].balloonCount = 2;
    ASSERT_TRUE(f.menu.bind(1));
    f.trigger("Naked");
    f.trigger("Clear Talk Balloons");
    EXPECT_EQ(f.users[1].av.frameCount, 1);
    EXPECT_EQ(f.users[1].balloonCount, 0);
    EXPECT_EQ(f.users[0].av.frameCount, 3);
    // Both actions are local: the server is told nothing.
    EXPECT_TRUE(f.sender.lines.isEmpty());
    // One redraw for each of the two actions.
    EXPECT_EQ(f.c.view.redraws, 2);
}

// Add To Buddies hands the name and the third identifier to the settings window.
TEST(UserContextMenu, AddToBuddiesGoesToTheSettingsWindow)
{
    Fixture f;
    // Set before the menu is bound, so the identifier is already there when the action hands it
    // on.
    f.users[1].ident3 = "b3";
    ASSERT_TRUE(f.menu.bind(1));
    f.trigger("Add To Buddies");
    EXPECT_EQ(f.windows.taken(), QByteArrayList{"buddy Bob b3"});
}
