// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/set_position_commands.h"

#include "common/chat_log.h"
#include "common/numbers.h"
#include "connection/client_context.h"
#include "connection/room_users.h"
#include "shell/commands/command_context.h"
#include "shell/commands/command_send.h"

namespace qo::shell {

namespace {

using scripting::matchesKeyword;

// The keyword and nothing after it.
bool matchesAlone(const QByteArray &line, QByteArrayView keyword)
{
    return matchesKeyword(line, keyword) && line.size() == 1 + keyword.size();
}

// The text from 1-based position `p`; empty past the end.
QByteArray restFrom(const QByteArray &line, qsizetype p)
{
    return line.mid(p - 1);
}

bool inRange(int v, int max)
{
    return v >= 0 && v <= max;
}

} // namespace

void SetPositionCommands::run(QByteArray &line)
{
    if (matchesKeyword(line, "SETNAMEY"))
        nameY(line);
    if (matchesKeyword(line, "SETTALK"))
        fromMouse("[SET TALKXY]", "talk", true);
    if (matchesAlone(line, "SETTHINK"))
        fromMouse("[SETTHINKXY]", "think", false);
    if (matchesKeyword(line, "SETSTICKY"))
        fromMouse("[SETSTICKXY]", "sticky", false);
    if (matchesKeyword(line, "SETTALKXY"))
        typed(line, 9, "[SET TALKXY]", "talk", 223, 223);
    if (matchesKeyword(line, "SETTHINKXY"))
        typed(line, 10, "[SETTHINKXY]", "think", 150, 150);
    if (matchesKeyword(line, "SETSTICKYXY"))
        typed(line, 11, "[SETSTICKXY]", "sticky", 223, 223);
}

// The whole text must be the number: 'SETNAMEY 12a and a trailing blank are refused.
void SetPositionCommands::nameY(const QByteArray &line)
{
    const QByteArray t = restFrom(line, 11);
    if (!inRange(wholeNumber(t), 190)) {
        m_ctx.client.chat.addChatLine("** Invalid name location: " + t);
        return;
    }
    if (sendCommandLine(m_ctx.client, "[SET NAME Y]", t))
        m_ctx.client.chat.addChatLine("** Your name location has changed.");
}

// The offset of the pointer from my position, after one blank; a flipped AV mirrors the talk
// anchor.
void SetPositionCommands::fromMouse(QByteArrayView tag, QByteArrayView what, bool flipMirrors)
{
    connection::RoomUsers &users = m_ctx.client.users;
    const QPoint mouse = m_pointer.roomMouse();
    const connection::RoomUserRec *me = users.at(users.myUserIndex());
    const bool flipped = flipMirrors && me && me->flip != 0;
    const int dx = flipped ? users.myPosX - mouse.x() + 224 : mouse.x() - users.myPosX;
    const int dy = mouse.y() - users.myPosY;
    const QByteArray x = QByteArray::number(dx), y = QByteArray::number(dy);
    ChatLog &chat = m_ctx.client.chat;
    if (!inRange(dx, 223) || !inRange(dy, 223)) {
        chat.addChatLine("** Invalid " + what.toByteArray() + " location: " + x + " - " + y);
        return;
    }
    if (sendCommandLine(m_ctx.client, tag, ' ' + x + ',' + y))
        chat.addChatLine("** Your " + what.toByteArray() + " location has changed[" + x + "," + y + "].");
}

// x from after the blank that follows the keyword up to the first comma, y after it; a line
// without a comma does nothing.
void SetPositionCommands::typed(const QByteArray &line, qsizetype keywordLength, QByteArrayView tag,
                                QByteArrayView what, int maxX, int maxY)
{
    const qsizetype comma = line.indexOf(',');
    if (comma < 0)
        return;
    const qsizetype xStart = keywordLength + 2; // 0-based: after "'", the keyword and the blank
    const int x = comma > xStart ? leadingDigits(QByteArrayView(line).sliced(xStart, comma - xStart)) : 0;
    const int y = leadingDigits(QByteArrayView(line).sliced(comma + 1));
    ChatLog &chat = m_ctx.client.chat;
    if (!inRange(x, maxX) || !inRange(y, maxY)) {
        chat.addChatLine("** Invalid " + what.toByteArray() + " location: " + restFrom(line, keywordLength + 3));
        return;
    }
    if (sendCommandLine(m_ctx.client, tag, restFrom(line, keywordLength + 2)))
        chat.addChatLine("** Your " + what.toByteArray() + " location has changed.");
}

} // namespace qo::shell
