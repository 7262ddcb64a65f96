// SPDX-License-Identifier: GPL-3.0-or-later
// AddToFriendsClick: the profile shown becomes a friend through the settings window's friends
// editor, which takes the name and the three colour texts, adds the row and writes friends.dat.
#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

namespace qo {
class ChatLog;
}

namespace qo::tools {

// A friend row as the friends editor takes it: FriendNameEdit and FriendColorLabelR/G/B.
struct FriendEntry {
    QByteArray name, red, green, blue;
    friend bool operator==(const FriendEntry &, const FriendEntry &) = default;
};

// The settings window's friends editor: fills its edits with `entry`, then presses AddFriend and
// SaveFriends.
class FriendsEditor {
public:
    virtual ~FriendsEditor() = default;
    virtual void addAndSaveFriend(const FriendEntry &entry) = 0;
};

// The profile's user with the profile's colour (each "0" while none came). Nothing for an empty
// name; a name holding a control character is refused with a chat-log line, since it would shift
// the lines of friends.dat. True when the editor was given the friend.
bool addFriendFromProfile(const QByteArray &userName, const std::optional<QColor> &colour, FriendsEditor &editor,
                          ChatLog &chat);

} // namespace qo::tools
