// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staff_sign_on.h"

#include "connection/room_users.h"
#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace qo::tools;

TEST(StaffSignOn, PlainTextOrder)
{
    EXPECT_EQ(staffAnswerPlain("CHAL", 0, "boss", "pw"), "CHAL0boss,pw");
    EXPECT_EQ(staffAnswerPlain("CHAL", 7, "boss", "p,w"), "CHAL7boss,p,w");
}

TEST(StaffSignOn, SendsOnlyWhenCompleteAndConnected)
{
    connection::StringCipher cipher;
    cipher.generateKey("key");
    test::RecordingSender sender;
    test::RecordingChatLog chat;
    EXPECT_EQ(staffSignOn("C", 1, "", "pw", cipher, sender, true, &chat), StaffSignOnResult::Incomplete);
    EXPECT_EQ(staffSignOn("C", 1, "boss", "", cipher, sender, true, &chat), StaffSignOnResult::Incomplete);
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_TRUE(chat.lines.isEmpty());

    EXPECT_EQ(staffSignOn("C", 1, "boss", "pw", cipher, sender, false, &chat), StaffSignOnResult::Offline);
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_EQ(chat.lines, QList<QByteArray>{kStaffOfflineLine});

    EXPECT_EQ(staffSignOn("C", 1, "boss", "pw", cipher, sender, true, &chat), StaffSignOnResult::Sent);
    const QList<QByteArray> sent = sender.taken();
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent[0].startsWith("[EMPOWERUP ]"));
    EXPECT_EQ(cipher.decryptString(sent[0].mid(12)).value_or(QByteArray()), "C1boss,pw");
    EXPECT_FALSE(chat.lines.join().contains("pw,")); // nothing of the answer in the log
}

// While empowered, each arrival makes the user table send "[REPOWERUP ]"; the table's sender puts
// the staff text of the moment into it, and passes every other line as it is.
TEST(StaffSignOn, ArrivalsCarryTheCurrentStaffText)
{
    connection::StringCipher cipher;
    cipher.generateKey("key");
    test::RecordingSender wire;
    QByteArray challenge = "CHALLENGE1";
    int badge = 4;
    struct Source : StaffTextSource {
        std::function<QByteArray()> text;
        QByteArray staffText() const override { return text(); }
    } source;
    source.text = [&] { return staffText(challenge, badge, "boss", "p,w", cipher); };
    RepowerSender sender(wire, source);
    bool empowered = true;
    connection::RoomUsersHooks h;
    h.sender = &sender;
    h.empowered = [&] { return empowered; };
    connection::RoomUsers users(h);
    users.myName = "me";

    for (const char *name : {"ann", "bob", "cat", "dan"})
        users.addRoomUser(connection::EntryTag::UserInRoom, name, "0,id");
    challenge = "CHALLENGE2"; // a new "[AUTHPASSWD]": the next text is built from it
    badge = 5;
    users.addRoomUser(connection::EntryTag::EnteredRoom, "me", "0,id");
    empowered = false;
    users.addRoomUser(connection::EntryTag::EnteredRoom, "eve", "0,id");

    QList<QByteArray> plains;
    int others = 0;
    for (const QByteArray &line : wire.taken()) {
        if (line.startsWith("[REPOWERUP ]"))
            plains << cipher.decryptString(line.mid(12)).value_or("undecipherable");
        else
            ++others;
    }
    EXPECT_EQ(plains, (QList<QByteArray>{"CHALLENGE14boss,p,w", "CHALLENGE14boss,p,w", "CHALLENGE14boss,p,w",
                                         "CHALLENGE14boss,p,w", "CHALLENGE25boss,p,w"}));
    EXPECT_GT(others, 0); // the greeting lines went through untouched

    EXPECT_TRUE(sender.sendLine("[REPOWERUP ]", "given"));
    EXPECT_TRUE(sender.sendLine("[ROOMSPEACH]", ""));
    EXPECT_EQ(wire.taken(), (QList<QByteArray>{"[REPOWERUP ]given", "[ROOMSPEACH]"}));
}
