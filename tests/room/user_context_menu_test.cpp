// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/user_context_menu.h"

#include "avatars/record_file.h"
#include "fake_timers.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

struct Fixture {
    RecordingSender sender;
    RecordingChatLog chat;
    RoomUsers users;
    RoomLocalState local;
    std::optional<QString> answer;
    std::function<void()> duringDialog;
    QString chatInput;
    qo::test::FakeTimers timers;
    StepSequencer seq{timers.generations(), timers.schedule()};
    std::uint32_t room = 0;
    bool up = true;
    std::optional<QString> blobFile;
    QList<QByteArray> sprites;
    std::unique_ptr<UserContextMenu> menu;

    Fixture()
    {
        users[0].setName("Me");
        users[1].setName("Bob");
        users[1].x = 100;
        users[1].y = 200;
        users.setLastUserIndex(1);
        UserMenuHooks h;
        h.sender = &sender;
        h.chat = &chat;
        h.users = &users;
        h.local = &local;
        h.takeChatInput = [this] { return std::exchange(chatInput, {}); };
        h.connected = [this] { return up; };
        h.roomGeneration = [this] { return room; };
        h.sequencer = &seq;
        h.askBlobFile = [this] {
            if (duringDialog)
                duringDialog();
            return blobFile;
        };
        h.createSprite = [this](const QByteArray &name, int n) { sprites.append(name + "#" + QByteArray::number(n)); };
        h.ask = [this](const QString &, const QString &, const QString &) {
            if (duringDialog)
                duringDialog();
            return answer;
        };
        menu = std::make_unique<UserContextMenu>(h);
    }
    void trigger(const char *caption)
    {
        QAction *a = menu->action(QString::fromLatin1(caption));
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
    }
};

} // namespace

TEST(UserContextMenu, ModerationIsOffUntilEnabledAndActsOnTheBoundUser)
{
    Fixture f;
    QAction *moderation = f.menu->menu()->actions().first();
    EXPECT_EQ(moderation->text(), "Moderation");
    EXPECT_FALSE(moderation->isEnabled());
    f.menu->setModerationEnabled(true);
    EXPECT_TRUE(moderation->isEnabled());
    ASSERT_TRUE(f.menu->bind(1));
    f.trigger("Kick (Disconnect)");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[KICK      ] Bob"});
    f.users[1].setName("Cid"); // Bob left and Cid took the slot
    f.trigger("Kick (Disconnect)");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), kTargetGoneLine);
}

TEST(UserContextMenu, UserToolsUseTheChatInputOrTheDialogAndCancelSendsNothing)
{
    Fixture f;
    ASSERT_TRUE(f.menu->bind(1));
    f.chatInput = "800,-40";
    f.trigger("Move To");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[DOFUNCTION]3Bob[MOVESELFTO]690,-25"});
    EXPECT_TRUE(f.chatInput.isEmpty());

    f.answer = std::nullopt; // Cancel
    f.trigger("Send To Server");
    EXPECT_TRUE(f.sender.taken().isEmpty());

    f.answer = QStringLiteral("10,abc");
    f.trigger("Move +/-");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[DOFUNCTION]3Bob[MOVESELFTO]110,200"});

    f.answer = QStringLiteral("host:1:2");
    f.duringDialog = [&f] { f.users.setLastUserIndex(0); }; // Bob leaves while the box is open
    f.trigger("Send To Server");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), kTargetGoneLine);
}

TEST(UserContextMenu, LocalListItems)
{
    Fixture f;
    f.users[1].userId = "u-bob";
    ASSERT_TRUE(f.menu->bind(1));
    f.trigger("Ignore");
    f.trigger("Add to whisper list");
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
    ASSERT_TRUE(f.menu->bind(1));
    f.chatInput = "boo";
    f.trigger("Spoof");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ROOMSPEACH]|Bob|boo"});
    f.answer = std::nullopt;
    f.trigger("Spoof");
    f.answer = QString();
    f.trigger("Spoof"); // an empty text sends nothing
    EXPECT_TRUE(f.sender.taken().isEmpty());
    f.answer = QStringLiteral("hello");
    f.duringDialog = [&f] { ++f.room; }; // the room changed while the box was open
    f.trigger("Spoof");
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.lines.last(), "The room or the connection changed: nothing was sent.");
}

TEST(UserContextMenu, ShareBlobWearsItThenConfirmsAndOffersAfterTwoWaits)
{
    qo::test::TempAppDir dir;
    qo::avatars::BlobRec blob;
    blob.setId("B0042.blb");
    QString error;
    ASSERT_TRUE(qo::avatars::writeBlobFile(dir.file("Star.blb"), blob, &error)) << error.toStdString();

    Fixture f;
    ASSERT_TRUE(f.menu->bind(1));
    f.blobFile = std::nullopt; // Cancel
    f.trigger("Share BLB");
    EXPECT_TRUE(f.sprites.isEmpty());
    EXPECT_TRUE(f.timers.due.empty());

    f.blobFile = dir.file("Star.blb");
    f.trigger("Share BLB");
    EXPECT_EQ(f.sprites, QList<QByteArray>{"Star#1"});
    f.timers.advance(749);
    EXPECT_FALSE(f.chat.lines.contains("You have offered Bob Star.blb."));
    f.timers.advance(1);
    EXPECT_EQ(f.chat.lines.last(), "You have offered Bob Star.blb.");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.timers.advance(750);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[BLBOFFERED]Star|B0042.blb|Bob"});

    // A room change between the waits drops the offer.
    f.trigger("Share BLB");
    f.timers.advance(750);
    ++f.timers.gens.room;
    f.timers.advance(750);
    EXPECT_TRUE(f.sender.taken().isEmpty());

    // The connection went while the dialog was open: nothing is worn or sent.
    f.sprites.clear();
    f.duringDialog = [&f] { f.up = false; };
    f.trigger("Share BLB");
    EXPECT_TRUE(f.sprites.isEmpty());
    EXPECT_TRUE(f.timers.due.empty());
}

TEST(UserContextMenu, NakedAndClearTalkBalloonsChangeOnlyTheTarget)
{
    Fixture f;
    f.users[1].av.frameCount = 3;
    f.users[0].av.frameCount = 3;
    f.users[1].balloonCount = 2;
    ASSERT_TRUE(f.menu->bind(1));
    f.trigger("Naked");
    f.trigger("Clear Talk Balloons");
    EXPECT_EQ(f.users[1].av.frameCount, 1);
    EXPECT_EQ(f.users[1].balloonCount, 0);
    EXPECT_EQ(f.users[0].av.frameCount, 3);
    EXPECT_TRUE(f.sender.lines.isEmpty());
}
