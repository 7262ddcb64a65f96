// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/user_menu_commands.h"

#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

// Runs the user menu's commands as plain functions on small hand-made records, with a recording
// sender and chat log in place of the connection and the window. Commands that talk to the server
// are judged by the exact bytes they send or the payload they build, and a refused input yields no
// payload. Commands that change local state, such as the identity, whisper and buddy lists, are
// judged by the state left behind and the chat lines written. Each test builds its own fakes, so
// no state passes from one to the next.
TEST(UserMenuCommands, EveryModerationRowSendsAndConfirms)
{
    // Pins the size of the table, so that a lost row fails here instead of just shortening the
    // loop below. Adding a row means changing this number too.
    ASSERT_EQ(kModerationRows.size(), 26u);
    for (bool connected : {true, false}) {
        for (const ModerationRow &row : kModerationRows) {
            RecordingSender sender;
            sender.connected = connected;
            RecordingChatLog chat;
            sendModeration(row, "Bob", sender, chat);
            const QByteArray tag(row.tag.data(), row.tag.size());
            // Every tag is 12 bytes with its brackets, short words being padded with spaces, as in
            // "[BLOBS OFF ]".
            ASSERT_EQ(tag.size(), 12);
            EXPECT_EQ(sender.lines, connected ? QList<QByteArray>{tag + " Bob"} : QList<QByteArray>{});
            // The confirmation is written even when the send fails.
            ASSERT_EQ(chat.lines.size(), 1);
            EXPECT_TRUE(chat.lines[0].contains("Bob"));
        }
    }
    RecordingSender sender;
    RecordingChatLog chat;
    // Rows are found by their menu label, which can differ from the tag: "Jail" sends "[TIME OUT
    // ]".
    sendModeration(*moderationRow("Remove Sprites"), "Bob", sender, chat);
    sendModeration(*moderationRow("Jail"), "Bob", sender, chat);
    sendModeration(*moderationRow("AV Gag"), "Bob", sender, chat);
    sendModeration(*moderationRow("Un Sounds Gag"), "Bob", sender, chat);
    sendModeration(*moderationRow("Kick (Disconnect)"), "", sender, chat); // nothing for no name
    // Five calls leave four lines, because the kick with an empty name neither sends nor confirms.
    EXPECT_EQ(sender.lines, (QList<QByteArray>{"[BLOBS OFF ] Bob", "[TIME OUT  ] Bob", "[PROPGAG   ] Bob", "[UNSOUNDGAG] Bob"}));
    EXPECT_EQ(chat.lines, (QList<QByteArray>{"You have removed Bob's sprites.", "You have jailed Bob",
                                             "You have AV gagged Bob", "You have un sound gagged Bob"}));
}

TEST(UserMenuCommands, UserToolPayloads)
{
    // The leading 3 is the length of "Bob", which marks where the name ends and the tag begins.
    EXPECT_EQ(*doFunctionPayload("Bob", "[MOVESELFTO]", "1,2"), "3Bob[MOVESELFTO]1,2");
    EXPECT_FALSE(doFunctionPayload("", "[MOVESELFTO]", "1,2"));
    EXPECT_FALSE(doFunctionPayload(QByteArray(101, 'x'), "[MOVETOROOM]", "x"));

    // Both coordinates are clamped: 800 comes down to 690 and -40 goes up to -25.
    EXPECT_EQ(*moveSelfToPayload("800,-40"), "690,-25");
    // Text that is no number counts as 0 before the offsets are added: 10 + 100 = 110 and 0 + 200
    // = 200.
    EXPECT_EQ(*moveSelfToPayload("10,abc", 100, 200), "110,200");
    EXPECT_EQ(*moveSelfToPayload(",", 0, 0), "0,0");
    // 2147483647 + 100 does not fit a 32-bit int. The sum must still end at the upper limit 690
    // and not wrap round to a negative position.
    EXPECT_EQ(*moveSelfToPayload("2147483647,5", 100, 0), "690,5");
    // Without a comma there are no two coordinates, so no payload is built.
    EXPECT_FALSE(moveSelfToPayload("100 200"));

    EXPECT_EQ(*connectToAddress("host:1:2"), "qoc://host:1:2");
    // The scheme is recognised in any letter case and kept as typed, so it is not put in front
    // twice.
    EXPECT_EQ(*connectToAddress("QOC://host:1:2"), "QOC://host:1:2");
    EXPECT_FALSE(connectToAddress(""));

    // The z value stops at the ends of 0 to 255 instead of wrapping round.
    EXPECT_EQ(zAbove(255), 255);
    EXPECT_EQ(zAbove(3), 4);
    EXPECT_EQ(zBelow(0), 0);
    // The tag names the state to switch to, the opposite of the flag passed in.
    EXPECT_EQ(flipTag(false), "[FLIP ON   ]");
    EXPECT_EQ(upsideTag(true), "[UPSIDE OFF]");
    EXPECT_EQ(*nameChangePayload(80, "New"), "80,New");
    EXPECT_FALSE(nameChangePayload(80, ""));
}

// A menu can stay open while users come and go, so a target is bound to the user and looked up
// again before use, not kept as a bare slot number.
TEST(UserMenuCommands, TargetBindingSurvivesOnlyForTheSameUser)
{
    RoomUsers users;
    users[0].setName("Ann");
    users[1].setName("Bob");
    users[1].userId = "id-b";
    users.setLastUserIndex(1);
    const auto t = bindTarget(users, 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(resolveTarget(users, *t), 1);
    users[1].setName("Cid"); // the slot now holds someone else
    EXPECT_FALSE(resolveTarget(users, *t));
    // The name is put back so that the next check can fail only because slot 1 lies beyond the
    // last user index.
    users[1].setName("Bob");
    users.setLastUserIndex(0); // Bob left
    EXPECT_FALSE(resolveTarget(users, *t));
    // Both indexes are outside the occupied slots, which now run from 0 to 0.
    EXPECT_FALSE(bindTarget(users, -1));
    EXPECT_FALSE(bindTarget(users, 5));
}

TEST(UserMenuCommands, IdentityListsAddRefuseAndRemoveEveryMatch)
{
    RoomUserRec bob;
    bob.setName("Bob");
    bob.userId = "u1";
    bob.ident2 = "i2";
    bob.ident3 = "i3";
    bob.ignored = 1;
    IdentityList list;
    list.add("x", "y", "z");
    // One equal identity is enough for a match: this entry shares only the first with Bob, and the
    // one with "i3" only the third.
    list.add("u1", "", "");
    list.add("a", "b", "c");
    list.add("", "", "i3");
    RecordingChatLog chat;
    // The result is the number of entries removed, and each removal writes its own chat line.
    EXPECT_EQ(removeFromIdentityList(list, bob, ListFlag::Ignored, "You are no longer ignoring ", chat), 2);
    EXPECT_EQ(chat.lines, (QList<QByteArray>{"You are no longer ignoring Bob", "You are no longer ignoring Bob"}));
    EXPECT_EQ(list.count, 2);
    EXPECT_FALSE(list.matches(bob));
    EXPECT_EQ(bob.ignored, 0);
    // Entries are counted from 1, so with two left the last is at index 2. "a" has moved up there
    // to close the gap.
    EXPECT_EQ(list.userIds[2], "a");

    IdentityList full;
    // Ends when add refuses. The list itself takes equal entries, otherwise it could not be filled
    // with "q" alone.
    while (full.add("q", "q", "q")) {}
    chat.lines.clear();
    shun(full, bob, chat);
    EXPECT_EQ(chat.lines, QList<QByteArray>{"Thou hast Shunned too many users, Bob can not be Shunned."});
    EXPECT_EQ(full.count, kListEntries);
    chat.lines.clear();
    addToIdentityList(full, bob, "You are Ignoring ", chat);
    EXPECT_EQ(full.count, kListEntries);
    EXPECT_EQ(chat.lines.size(), 1);
}

TEST(UserMenuCommands, WhisperListToggleSkipsDuplicatesAndRefusesWhenFull)
{
    WhisperList w;
    RecordingChatLog chat;
    toggleWhisper(w, "Bob", chat);
    EXPECT_FALSE(addWhisper(w, "Bob", chat)); // already listed: skipped
    EXPECT_EQ(w.count, 1);
    toggleWhisper(w, "Bob", chat);
    EXPECT_EQ(w.count, 0);
    // Names are also counted from 1, and the freed slot is blanked as well as dropped from the
    // count.
    EXPECT_TRUE(w.names[1].isEmpty());
    // Two lines for three calls: skipping the duplicate writes nothing, whereas a full list does
    // report its refusal.
    EXPECT_EQ(chat.lines, (QList<QByteArray>{"Bob Added to your whisper list.", "You are no longer whispering to Bob"}));

    // The names must differ, since a repeated one would be skipped and the list would never fill.
    for (int i = 0; i < kWhisperSlots; ++i)
        addWhisper(w, "n" + QByteArray::number(i), chat);
    chat.lines.clear();
    EXPECT_FALSE(addWhisper(w, "Late", chat));
    EXPECT_EQ(w.count, kWhisperSlots);
    EXPECT_EQ(chat.lines.size(), 1);
    w.count = -3; // a negative count is read as 0
    EXPECT_FALSE(removeWhisper(w, "n0", chat));
}

TEST(UserMenuCommands, OfferAndSpoofPayloadsKeepTheirFields)
{
    EXPECT_EQ(blobOfferPayload("star", "B123", "Bob"), QByteArray("star|B123|Bob"));
    // A "|" in any field would shift the fields the receiver reads.
    EXPECT_FALSE(blobOfferPayload("st|ar", "B123", "Bob"));
    EXPECT_FALSE(blobOfferPayload("star", "", "Bob"));
    EXPECT_EQ(blobNameOfFile(QStringLiteral("/home/u/blobs/Star.blb")), QByteArray("Star"));
    // The spoof payload starts with a separator, so its first field is empty.
    EXPECT_EQ(spoofPayload("Bob", "hi all"), QByteArray("|Bob|hi all"));
    EXPECT_FALSE(spoofPayload("Bob", ""));
}

namespace {

// A buddy grid in memory with five empty rows. It never grows, so a test can fill it up; row
// numbers are not range-checked here.
struct FakeBuddies : BuddyRows {
    QList<QPair<QByteArray, QByteArray>> rows = QList<QPair<QByteArray, QByteArray>>(5);
    int rowCount() const override { return int(rows.size()); }
    QByteArray name(int r) const override { return rows[r].first; }
    QByteArray id(int r) const override { return rows[r].second; }
    void setRow(int r, const QByteArray &n, const QByteArray &i) override { rows[r] = {n, i}; }
};

} // namespace

TEST(UserMenuCommands, AddToBuddiesRenamesAKnownIdOrTakesTheFirstEmptyRow)
{
    RecordingChatLog chat;
    FakeBuddies b;
    b.rows[0] = {"Ann", "id-a"};
    b.rows[3] = {"OldBob", "id-b"};
    // The row is found by its id and not by its name, so "OldBob" in row 3 becomes "Bob".
    EXPECT_TRUE(addToBuddies(b, "Bob", "id-b", chat));
    EXPECT_EQ(b.rows[3].first, "Bob");
    EXPECT_TRUE(b.rows[1].second.isEmpty()); // no new row
    EXPECT_EQ(chat.lines.last(), "User ID already found in Buddies List, Name Updated.");

    EXPECT_TRUE(addToBuddies(b, "Cid", "id-c", chat));
    EXPECT_EQ(b.rows[1], (QPair<QByteArray, QByteArray>{"Cid", "id-c"}));
    EXPECT_EQ(chat.lines.last(), "Cid added to Buddies List.");

    for (auto &r : b.rows)
        if (r.second.isEmpty())
            r = {"X", "id-x"};
    // A copy by value: later changes to the grid do not reach it, so it can prove that the refused
    // add wrote nothing.
    const auto before = b.rows;
    EXPECT_FALSE(addToBuddies(b, "Dee", "id-d", chat)); // a full grid is left unchanged
    EXPECT_EQ(b.rows, before);
}

TEST(UserMenuCommands, NakedAndClearBalloonsAreLocalViews)
{
    RoomUserRec u;
    // The frame and animation fields start away from their reset values, so that each check below
    // proves a real change.
    u.av.frameCount = 4;
    u.av.currentFrame = 3;
    u.animFrame = 2;
    u.animTick = 9;
    u.av.props[2].fillPlanes({1, 2, 3, 255});
    u.av.props[2].setId("keepme");
    showNaked(u);
    EXPECT_EQ(u.av.frameCount, 1);
    EXPECT_EQ(u.av.currentFrame, 1);
    EXPECT_EQ(u.animFrame, 1);
    EXPECT_EQ(u.animTick, 0);
    EXPECT_EQ(u.av.props[2].pixel(10, 10), (qo::avatars::PlanePixel{0, 0, 0, 0}));
    // Only the pixels are cleared; the prop keeps its id.
    EXPECT_EQ(u.av.props[2].id(), "keepme");

    u.setBalloon(0, "one");
    u.setBalloon(1, "two");
    u.balloonCount = 2;
    u.balloonTimer = 40;
    clearTalkBalloons(u);
    EXPECT_EQ(u.balloonCount, 0);
    EXPECT_EQ(u.balloonTimer, 0);
    EXPECT_TRUE(u.balloons[1].isEmpty());
}
