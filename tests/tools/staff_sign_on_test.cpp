// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staff_sign_on.h"

#include "connection/room_users.h"
#include "connection/staff_powers.h"
#include "support/fakes/recording_sender.h"
#include "support/fakes/table_arrivals.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace qo::tools;

// Follows the staff sign-on from its plain text to the line on the wire. The plain text is the
// challenge, the badge number, the name, a comma and the password; it is encrypted and put after a
// tag. A first sign-on goes straight to the sender, while later ones start as an empty tag that
// RepowerSender fills from a text source. The tests decrypt what was sent with the cipher that
// encrypted it, so its key has to be generated first.
TEST(StaffSignOn, PlainTextOrder)
{
    EXPECT_EQ(staffAnswerPlain("CHAL", 0, "boss", "pw"), "CHAL0boss,pw");
    // A comma in the password is not escaped, so the first comma is the one that ends the name.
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
    // Missing fields are caught before anything else happens: neither a line nor a chat message
    // comes out, unlike the offline case below.
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_TRUE(chat.lines.isEmpty());

    EXPECT_EQ(staffSignOn("C", 1, "boss", "pw", cipher, sender, false, &chat), StaffSignOnResult::Offline);
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_EQ(chat.lines, QList<QByteArray>{kStaffOfflineLine});

    EXPECT_EQ(staffSignOn("C", 1, "boss", "pw", cipher, sender, true, &chat), StaffSignOnResult::Sent);
    // taken() also empties the recorder, so each call returns just the lines sent since the one
    // before.
    const QList<QByteArray> sent = sender.taken();
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent[0].startsWith("[EMPOWERUP ]"));
    // The tag is 12 bytes long. value_or turns a failed decryption into an empty text, which then
    // fails the comparison.
    EXPECT_EQ(cipher.decryptString(sent[0].mid(12)).value_or(QByteArray()), "C1boss,pw");
    EXPECT_FALSE(chat.lines.join().contains("pw,")); // nothing of the answer in the log
}

// While empowered, each arrival re-sends the staff sign-on: "[REPOWERUP ]" goes out without a
// payload through the staff sender, which puts the staff text of the moment into it and passes
// every other line as it is.
TEST(StaffSignOn, ArrivalsCarryTheCurrentStaffText)
{
    connection::StringCipher cipher;
    cipher.generateKey("key");
    test::RecordingSender wire;
    QByteArray challenge = "CHALLENGE1";
    int badge = 4;
    struct Source : StaffTextSource {
        // The function is empty until it is assigned below, and calling it before that would
        // throw.
        std::function<QByteArray()> text;
        QByteArray staffText() const override { return text(); }
    } source;
    // Captured by reference, so the challenge and badge are read when a line is sent, not when the
    // source is set up.
    source.text = [&] { return staffText(challenge, badge, "boss", "p,w", cipher); };
    RepowerSender sender(wire, source);
    // The running client's staff powers: the empty line through the staff sender.
    struct Powers : connection::StaffPowers {
        explicit Powers(LineSender &s) : sender(s) {}
        bool empowered() const override { return on; }
        void sendRepowerUp() override { sender.sendLine("[REPOWERUP ]", {}); }
        LineSender &sender;
        bool on = true;
    } powers(sender);
    connection::RoomUsers users;
    test::TableArrivals arrivals(users, powers);
    users.myName = "me";

    // Four arrivals with the first challenge and badge 4 account for four equal texts.
    for (const char *name : {"ann", "bob", "cat", "dan"})
        arrivals.add(connection::EntryTag::UserInRoom, name, "0,id");
    challenge = "CHALLENGE2"; // a new "[AUTHPASSWD]": the next text is built from it
    badge = 5;
    arrivals.add(connection::EntryTag::EnteredRoom, "me", "0,id");
    // Without powers the arrival of eve must send nothing, so five texts are expected for six
    // arrivals.
    powers.on = false;
    arrivals.add(connection::EntryTag::EnteredRoom, "eve", "0,id");

    QList<QByteArray> plains;
    for (const QByteArray &line : wire.taken()) {
        if (line.startsWith("[REPOWERUP ]"))
            plains << cipher.decryptString(line.mid(12)).value_or("undecipherable");
    }
    // The digit follows the challenge directly: "CHALLENGE1" and badge 4 read as CHALLENGE14,
    // "CHALLENGE2" and badge 5 as CHALLENGE25.
    EXPECT_EQ(plains, (QList<QByteArray>{"CHALLENGE14boss,p,w", "CHALLENGE14boss,p,w", "CHALLENGE14boss,p,w",
                                         "CHALLENGE14boss,p,w", "CHALLENGE25boss,p,w"}));

    // The staff text replaces an empty payload under this one tag. A payload already given, or an
    // empty one under another tag, goes through unchanged.
    EXPECT_TRUE(sender.sendLine("[REPOWERUP ]", "given"));
    EXPECT_TRUE(sender.sendLine("[ROOMSPEACH]", ""));
    EXPECT_EQ(wire.taken(), (QList<QByteArray>{"[REPOWERUP ]given", "[ROOMSPEACH]"}));
}
