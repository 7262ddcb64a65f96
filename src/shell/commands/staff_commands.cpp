// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/staff_commands.h"

#include "common/chat_log.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "shell/commands/command_context.h"
#include "shell/commands/command_send.h"

namespace qo::shell {

namespace {

using scripting::matchesKeyword;

// The position p counts from one, so 'GAGbob with p = 6 gives "ob". A p past the end gives an
// empty array, which is how callers see a missing argument.
QByteArray restFrom(const QByteArray &line, qsizetype p)
{
    return line.mid(p - 1);
}

// The view does not own its characters; it is used on the row table, whose texts are literals that
// live as long as the program.
QByteArrayView bytes(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace

// The stages are not alternatives: each one sees the same line, unchanged, whether or not an
// earlier one acted on it.
void StaffCommands::run(QByteArray &line)
{
    authoring(line);
    administration(line);
    serverControl(line);
    for (const ModerateRow &row : kModerateRows) {
        if (matchesKeyword(line, bytes(row.keyword)))
            moderate(line, row);
    }
}

void StaffCommands::send(QByteArrayView tag, QByteArrayView payload)
{
    sendCommandLine(m_ctx.client, tag, payload);
}

void StaffCommands::chat(const QByteArray &text)
{
    m_ctx.client.chat.addChatLine(text);
}

// The question holds a nested event loop: a sign-off or a room change meanwhile drops the answer.
bool StaffCommands::confirmed(const QString &question)
{
    // The generation and the room are copied before the question opens, because both can change
    // while it waits.
    connection::ClientContext &ctx = m_ctx.client;
    const std::uint32_t generation = ctx.session.connectGeneration;
    const int room = ctx.users.myRoomNumber;
    if (!m_ctx.prompts.askYesNo(question))
        return false;
    // The connected flag alone would also accept a session that ended and was replaced by a new
    // one during the question; the generation tells the two apart.
    return ctx.session.connected.load() && ctx.session.connectGeneration == generation
           && ctx.users.myRoomNumber == room;
}

void StaffCommands::authoring(const QByteArray &line)
{
    const bool author = m_rights.authoring();
    // The keyword with # has to come first: keywords match as prefixes, so a DELROOM# line would
    // otherwise ask about deleting the current room.
    if (matchesKeyword(line, "DELROOM#") && author) {
        const QByteArray n = restFrom(line, 10);
        if (confirmed(QStringLiteral("Are you sure you want to delete room# ") + QString::fromLatin1(n)))
            send("[DELETE RM#]", n);
    } else if (matchesKeyword(line, "DELROOM") && author) {
        if (confirmed(QStringLiteral("Are you sure you want to delete the room?")))
            send("[DELETEROOM]", {});
    }
    if (matchesKeyword(line, "WHATNUMBER") && author)
        send("[WHAT ROOM#]", restFrom(line, 12));
    // 'BADGE 5 is exactly 8 characters, the shortest line with a character after the blank; a bare
    // 'BADGE changes nothing.
    if (matchesKeyword(line, "BADGE") && m_rights.empowered() && line.size() >= 8) {
        const QByteArray d = restFrom(line, 7).trimmed();
        // Exactly one digit from 1 to 9 counts; "0", "12" or a letter sets badge 0.
        const bool digit = d.size() == 1 && d[0] >= '1' && d[0] <= '9';
        // The badge is set before staffText() is read, because that text contains the current
        // badge.
        m_rights.setMyBadge(digit ? d[0] - '0' : 0);
        send("[REPOWERUP ]", m_rights.staffText());
    }
    for (const auto &[keyword, tag] : {std::pair{"UPLIST", "[MOVEROOMUP]"}, std::pair{"DNLIST", "[MOVEROOMDN]"}}) {
        // 'UPLIST 3 is 9 characters and sends "3"; a bare 'UPLIST falls back to "1". One offset
        // serves both keywords because they are equally long.
        if (matchesKeyword(line, keyword) && author)
            send(tag, line.size() > 8 ? restFrom(line, 9) : QByteArray("1"));
    }
}

void StaffCommands::administration(const QByteArray &line)
{
    if (!m_rights.moderation())
        return;
    connection::ClientContext &ctx = m_ctx.client;
    if (matchesKeyword(line, "LISTSTAFF"))
        send("[STAFF LIST]", restFrom(line, 12));
    if (matchesKeyword(line, "USERSTATS"))
        send("[USER STATS]", restFrom(line, 12));
    if (matchesKeyword(line, "PASSWORDS"))
        send("[LISTPSWRDS]", {});
    if (matchesKeyword(line, "BASEURL"))
        chat("BaseURL= " + ctx.session.mediaBaseUrl);
    if (matchesKeyword(line, "DIRUPDATE"))
        ctx.tick.updateDirsPending = true;
    if (matchesKeyword(line, "USAGE"))
        send("[USAGECOUNT]", {});
    if (matchesKeyword(line, "SYSMSG"))
        send("[SYSMESSAGE]", restFrom(line, 8).trimmed());
    // 'ROOMCOUNTER 25 sends the room name, a bar and 25; a negative result from leadingDigits is
    // raised to 0.
    if (matchesKeyword(line, "ROOMCOUNTER")) {
        const int n = std::max(0, leadingDigits(restFrom(line, 13).trimmed()));
        send("[ROOMCOUNT=]", ctx.room.name() + "|" + QByteArray::number(n));
    }
    if (matchesKeyword(line, "PURGE CACHE"))
        send("[PURGECACHE]", restFrom(line, 13));
}

void StaffCommands::serverControl(const QByteArray &line)
{
    struct Row {
        const char *keyword, *tag, *chat;
    };
    for (const Row &row : {Row{"SHUTDOWN", "[SHUTITDOWN]", "Shutdown command sent"},
                           Row{"RESTART", "[RESTARTQOS]", "Restart command sent"}}) {
        if (!matchesKeyword(line, row.keyword) || line.size() <= 6)
            continue;
        if (!m_rights.administrator()) {
            chat(kNotAuthorizedLine);
            continue;
        }
        send(row.tag, {});
        chat(row.chat);
    }
}

void StaffCommands::moderate(const QByteArray &line, const ModerateRow &row)
{
    // For 'KICK bob the offset is 4 + 3 = 7, which skips the quote, the keyword and the blank and
    // leaves "bob".
    const QByteArray name = restFrom(line, qsizetype(row.keyword.size()) + 3);
    if (name.isEmpty())
        return;
    if (!m_rights.moderation()) {
        chat(kNotAuthorizedLine);
        return;
    }
    // JAIL only leaves the name for the tick to pick up; the chat line below appears at once in
    // either case.
    if (row.keyword == "JAIL")
        m_ctx.client.tick.pendingJailName = name;
    else
        send(bytes(row.tag), " " + name);
    chat(bytes(row.chat).toByteArray() + name);
}

} // namespace qo::shell
