// SPDX-License-Identifier: GPL-3.0-or-later
// A friend added from a profile.
#include "tools/profile_friend.h"

#include "common/chat_log.h"

#include <algorithm>

namespace qo::tools {

// Checks a profile's user name, turns its colour into decimal texts and hands both to the friends
// editor. A blank name is dropped silently, while a control character is reported in the chat.
bool addFriendFromProfile(const QByteArray &userName, const std::optional<QColor> &colour, FriendsEditor &editor,
                          ChatLog &chat)
{
    const QByteArray name = userName.trimmed();
    if (name.isEmpty())
        return false;
    // The untrimmed name is tested, so a trailing line break refuses it as well.
    const bool control = std::any_of(userName.begin(), userName.end(), [](char c) {
        // Where char is signed, bytes from 128 up would be negative and count as below 32.
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
    if (control) {
        chat.addChatLine("A friend's name cannot hold a control character.");
        return false;
    }
    FriendEntry entry{name, "0", "0", "0"};
    if (colour) {
        entry.red = QByteArray::number(colour->red());
        entry.green = QByteArray::number(colour->green());
        entry.blue = QByteArray::number(colour->blue());
    }
    editor.addAndSaveFriend(entry);
    return true;
}

} // namespace qo::tools
