// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/help_commands.h"

#include "common/chat_log.h"
#include "connection/client_context.h"
#include "connection/room_users.h"
#include "room/frame_composer.h"
#include "room/welcome_screen.h"
#include "shell/commands/command_context.h"
#include "shell/commands/help_texts.h"

namespace qo::shell {

namespace {

// Shows help by copying the static tables of the help texts into the chat log, where each table
// entry becomes one log line. run() handles the icons switch, the index and the topics in turn,
// and leaves out staff entries for other users. This helper makes an owned copy, using the view's
// length and not a closing zero.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

bool HelpCommands::iAmStaff() const
{
    connection::RoomUsers &users = m_ctx.client.users;
    const connection::RoomUserRec *me = users.at(users.myUserIndex());
    return me && me->staff != 0;
}

void HelpCommands::run(QByteArray &line)
{
    // No return is needed after the switch: "ICONS ON" begins with no topic name, so nothing is
    // written below.
    if (const std::optional<bool> on = room::helpIconsSwitch(line))
        m_frame.setHelpScreenShown(*on);
    ChatLog &chat = m_ctx.client.chat;
    const bool staff = iAmStaff();
    if (line.size() == 5) {
        for (const HelpIndexLine &l : helpIndex()) {
            if (!l.staffOnly || staff)
                chat.addChatLine(bytes(l.text));
        }
    }
    const QByteArray topic = line.mid(6).toUpper();
    const bool all = topic.startsWith("ALL");
    for (const HelpTopic &t : helpTopics()) {
        if (t.staffOnly && !staff)
            continue;
        // Only the beginning has to fit, so "'HELP chats" still shows CHAT. A bare 'HELP leaves an
        // empty topic, which matches none.
        if (!all && !topic.startsWith(bytes(t.name)))
            continue;
        for (std::string_view text : t.lines)
            chat.addChatLine(bytes(text));
    }
}

} // namespace qo::shell
