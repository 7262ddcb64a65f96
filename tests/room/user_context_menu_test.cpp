// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/user_context_menu.h"

#include "support/fakes/recording_sender.h"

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
