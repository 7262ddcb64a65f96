// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staff_sign_on.h"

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
