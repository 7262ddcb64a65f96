// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/own_av_menu.h"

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
    bool up = true;
    std::uint32_t generation = 1;
    std::optional<QString> answer;
    std::function<void()> duringQuery;
    QList<QByteArray> names;
    int pops = 0;
    std::unique_ptr<OwnAvMenu> menu;

    Fixture()
    {
        users[0].setName("Me");
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        OwnAvMenuHooks h;
        h.sender = &sender;
        h.chat = &chat;
        h.users = &users;
        h.connected = [this] { return up; };
        h.connectionGeneration = [this] { return generation; };
        h.ask = [this](const QString &, const QString &, const QString &) {
            if (duringQuery)
                duringQuery();
            return answer;
        };
        h.setMyName = [this](const QByteArray &n) { names.append(n); };
        h.pop = [this] { ++pops; };
        menu = std::make_unique<OwnAvMenu>(h);
    }
    QList<QByteArray> run(const char *caption)
    {
        QAction *a = menu->action(QString::fromLatin1(caption));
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
        Fixture f;
        EXPECT_EQ(f.run(c.caption), QList<QByteArray>{c.whenClear}) << c.caption;
        EXPECT_EQ(f.users[0].*c.flag, 0) << c.caption; // unchanged until the server echoes it
        f.users[0].*c.flag = 1;
        EXPECT_EQ(f.run(c.caption), QList<QByteArray>{c.whenSet}) << c.caption;
    }
    Fixture f;
    EXPECT_EQ(f.run("Normal AV"), (QList<QByteArray>{"[FLIP OFF  ]", "[SMALL OFF ]", "[UPSIDE OFF]"}));
    // The main window's small buttons reach the same items by handler name.
    EXPECT_TRUE(f.menu->trigger(QStringLiteral("SmallAV1")));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[SMALL ON  ]"});
    EXPECT_FALSE(f.menu->trigger(QStringLiteral("NoSuchItem")));
}

TEST(OwnAvMenu, ZStaysInRangeAndNeedsTheConnection)
{
    Fixture f;
    f.users[0].z = 255;
    EXPECT_EQ(f.run("Z+"), QList<QByteArray>{"[SET MY Z  ]255"});
    EXPECT_EQ(f.run("Z-"), QList<QByteArray>{"[SET MY Z  ]254"});
    f.users[0].z = 0;
    EXPECT_EQ(f.run("Z-"), QList<QByteArray>{"[SET MY Z  ]0"});
    f.up = false;
    EXPECT_TRUE(f.run("Z+").isEmpty());
}

TEST(OwnAvMenu, ChangeMyNameSendsNameYAndTheNameOnlyForTheSameConnection)
{
    Fixture f;
    f.users[0].av.props[0].setAnchor(qo::avatars::Anchor::NameY, 201);
    f.answer = std::nullopt; // Cancel
    EXPECT_TRUE(f.run("Change My Name").isEmpty());
    f.answer = QStringLiteral("Neo");
    EXPECT_EQ(f.run("Change My Name"), QList<QByteArray>{"[NAMECHANGE]201,Neo"});
    EXPECT_EQ(f.names, QList<QByteArray>{"Neo"});
    f.duringQuery = [&f] { ++f.generation; }; // reconnected while the query was open
    EXPECT_TRUE(f.run("Change My Name").isEmpty());
    EXPECT_EQ(f.names.size(), 1);
    EXPECT_EQ(f.chat.lines.last(), "The connection changed: your name was not changed.");
}

TEST(OwnAvMenu, BalloonsAndPop)
{
    Fixture f;
    f.users[0].balloonCount = 3;
    f.run("Clear My Talk Baloons");
    EXPECT_EQ(f.users[0].balloonCount, 0);
    f.run("Pop");
    EXPECT_EQ(f.pops, 1);
}
