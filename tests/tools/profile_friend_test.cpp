// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/profile_friend.h"

#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

// Runs addFriendFromProfile over a table of profile names and colours and checks three results for
// each: the return value, the entry handed to a recording editor, and whether the chat log
// received a line.
struct RecordingFriends : FriendsEditor {
    void addAndSaveFriend(const FriendEntry &e) override { added.append(e); }
    QList<FriendEntry> added;
};

} // namespace

TEST(ProfileFriend, TakesTheProfilesNameAndColourOrZeros)
{
    // An empty added means the call returns false and hands nothing over. logged is separate
    // because refusals differ: an empty name is refused silently, one holding a carriage return or
    // 0x7F with a chat line.
    struct Case {
        QByteArray name;
        std::optional<QColor> colour;
        std::optional<FriendEntry> added;
        bool logged;
    };
    const Case cases[] = {
        {"Bob", QColor(10, 20, 30), FriendEntry{"Bob", "10", "20", "30"}, false},
        {"Bob", std::nullopt, FriendEntry{"Bob", "0", "0", "0"}, false},
        {"", QColor(1, 2, 3), std::nullopt, false},
        {"Bo\rb", std::nullopt, std::nullopt, true},
        {"Bob\x7f", std::nullopt, std::nullopt, true},
    };
    for (const Case &c : cases) {
        // Fresh recorders for each case, so an earlier entry or line cannot satisfy a later check.
        RecordingFriends friends;
        qo::test::RecordingChatLog chat;
        EXPECT_EQ(addFriendFromProfile(c.name, c.colour, friends, chat), c.added.has_value()) << c.name.constData();
        EXPECT_EQ(friends.added, c.added ? QList<FriendEntry>{*c.added} : QList<FriendEntry>{});
        EXPECT_EQ(!chat.lines.isEmpty(), c.logged);
    }
}
