// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/av_commands.h"

#include "avatars/prop_record.h"
#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/user_menu_commands.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace qo::shell {

using scripting::matchesKeyword;

namespace {

// Carries out the avatar commands typed as a chat line. run passes one line, by reference, through
// a fixed series of keyword tests: OVER and UNDER are rewritten into SETZ, then come SETZ and the
// name display, then listRows for the prop commands and toggleRows for the flips, sizes and saved
// avatars. A branch may rewrite or empty the line, and each later test sees the result, so the
// order of the tests is part of the behaviour. Requests leave through send, window actions through
// the host.
QByteArray restFrom(const QByteArray &line, qsizetype p)
{
    // p counts from 1: for "'SETZ 12" and p = 6 the result is " 12", which callers trim. A p past
    // the end gives an empty text.
    return p - 1 < line.size() ? line.mid(p - 1) : QByteArray();
}

QByteArray htmlEscaped(const QByteArray &text)
{
    QByteArray out;
    // One pass over the characters, so the ampersand of an entity just written is not escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool isWebAddress(const QByteArray &address)
{
    const QByteArray lower = address.toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// One prop of the check page: its picture (web addresses only) and its ID.
QByteArray propLines(const connection::SessionState &session, const QByteArray &id)
{
    const QByteArray address = propPictureAddress(session, id);
    QByteArray out;
    // An address with another scheme gets no picture, but the ID below is still listed.
    if (isWebAddress(address))
        out += "<img src=\"" + htmlEscaped(address) + "\"><br>";
    return out + htmlEscaped(id) + "<br>";
}

} // namespace

QByteArray listPropNames(const connection::AvRec &av)
{
    QByteArray out;
    // The clamp keeps the index inside the props array whatever the frame count says.
    const int count = std::clamp(av.frameCount, 0, connection::kAvProps);
    for (int i = 0; i < count; ++i) {
        const QByteArray id = av.props[std::size_t(i)].id();
        // Empty IDs are skipped and each ID is followed by a bar, so "a", "" and "b" give "a|b|".
        if (!id.isEmpty())
            out += id + '|';
    }
    return out;
}

QByteArray propPictureAddress(const connection::SessionState &session, const QByteArray &id)
{
    const QByteArray port = QByteArray::number(session.mediaPort);
    const QByteArray base = session.mediaBaseUrl.isEmpty() ? "http://" + session.serverAddress : session.mediaBaseUrl;
    return base + ':' + port + "/[PROP]" + id + ".png";
}

QByteArray propCheckPage(connection::ClientContext &ctx, bool moderator)
{
    QByteArray page = "<html><head></head><body bgcolor=\"999999\"><center>";
    if (moderator) {
        for (int av = 1; av <= ctx.room.avCount(); ++av) {
            page += "<P>AV#" + QByteArray::number(av) + "<br>";
            for (int prop = 1; prop <= connection::kRoomAvProps; ++prop) {
                const QByteArray id = ctx.room.roomAvPropId(av, prop);
                if (!id.isEmpty())
                    page += propLines(ctx.session, id);
            }
        }
    } else if (const connection::RoomUserRec *me = ctx.users.at(ctx.users.myUserIndex())) {
        const int count = std::clamp(me->av.frameCount, 0, connection::kAvProps);
        for (int i = 1; i <= count; ++i) {
            const QByteArray id = me->av.props[std::size_t(i - 1)].id();
            if (!id.isEmpty())
                page += "<P>Prop#" + QByteArray::number(i) + "<br>" + propLines(ctx.session, id);
        }
    }
    return page + "</center></body></html>";
}

void AvCommands::send(QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    // A failed send is only reported in the chat log; the caller is not told and carries on with
    // its next step.
    if (!m_context.client.sender.sendLine(tag, payload, &error))
        m_context.client.chat.addChatLine("Error sending " + tag.toByteArray() + ": " + text::toWire(error));
}

void AvCommands::run(QByteArray &line)
{
    connection::ClientContext &ctx = m_context.client;
    connection::RoomUsers &users = ctx.users;
    // OVER and UNDER become the SETZ below, for a user in the room only.
    auto zOf = [&users](const QByteArray &name) -> std::optional<int> {
        // An unknown name ends as a null record and so as no value, which leaves the typed line
        // unchanged.
        const connection::RoomUserRec *u = users.at(connection::findUserByName(users, name));
        return u ? std::optional<int>(u->z) : std::nullopt;
    };
    // The quote, the keyword and a blank make six characters, so a longer line has room for a
    // name.
    if (matchesKeyword(line, "OVER") && line.size() > 6) {
        if (const auto z = zOf(restFrom(line, 6).trimmed()))
            line = "'SETZ " + QByteArray::number(room::zAbove(*z));
    }
    if (matchesKeyword(line, "UNDER") && line.size() > 7) {
        if (const auto z = zOf(restFrom(line, 7).trimmed()))
            line = "'SETZ " + QByteArray::number(room::zBelow(*z));
    }
    // Stands after both rewrites so that a line made from OVER or UNDER is sent by the same code
    // as a typed SETZ. While not connected nothing is sent.
    if (matchesKeyword(line, "SETZ") && line.size() > 6 && ctx.session.connected)
        send("[SET MY Z  ]", QByteArray::number(leadingDigits(restFrom(line, 6).trimmed())));
    if (matchesKeyword(line, "NAMES ON"))
        m_host.setShowNames(true);
    if (matchesKeyword(line, "NAMES OFF"))
        m_host.setShowNames(false);
    listRows(line);
    toggleRows(line);
}

void AvCommands::listRows(QByteArray &line)
{
    connection::ClientContext &ctx = m_context.client;
    connection::RoomUserRec *me = ctx.users.at(ctx.users.myUserIndex());
    const QByteArray mine = me ? listPropNames(me->av) : QByteArray();
    if (matchesKeyword(line, "PROPOFF")) {
        line.clear();
        // Lowering the count takes off the last prop: 3 frames become 2, and the change is
        // announced. With one frame or none left, the naked action is used instead of going to
        // zero here.
        if (me && me->av.frameCount > 1) {
            --me->av.frameCount;
            m_host.sendAvChange();
        } else {
            m_host.clickNaked();
        }
    }
    // Lists the saved avatar rather than the worn one. It clears the line before the MYPROPS test,
    // so the shorter keyword is tried on an empty line.
    if (matchesKeyword(line, "MYPROPS2")) {
        ctx.chat.addChatLine("Your props are: " + listPropNames(ctx.users.savedAv));
        line.clear();
    }
    if (matchesKeyword(line, "MYPROPS")) {
        ctx.chat.addChatLine("Your props are: " + mine);
        line.clear();
    }
    if (matchesKeyword(line, "FINDMYPROPS")) {
        // Nothing is searched here; the list is left in the tick requests.
        ctx.tick.pendingPropScan = mine;
        line.clear();
    }
    if (matchesKeyword(line, "DELMYPROPS")) {
        send("[DELMYPROPS]", mine);
        line.clear();
    }
    if (matchesKeyword(line, "FIXMYPROPS")) {
        // The delete request goes out before the scan is queued, and both use the same list.
        send("[DELMYPROPS]", mine);
        ctx.tick.pendingPropScan = mine;
        line.clear();
    }
    if (matchesKeyword(line, "MYPROPPNGS")) {
        const int count = me ? std::clamp(me->av.frameCount, 0, connection::kAvProps) : 0;
        for (int i = 1; i <= count; ++i) {
            const QByteArray id = me->av.props[std::size_t(i - 1)].id();
            // An empty slot is shown with its number here, unlike in listPropNames, so the numbers
            // match the frame positions.
            const QByteArray shown = id.isEmpty() ? QByteArray("(no prop ID)") : propPictureAddress(ctx.session, id);
            ctx.chat.addChatLine("Prop " + QByteArray::number(i) + " = " + shown);
        }
        line.clear();
    }
    if (matchesKeyword(line, "CHECKPROPPNGS")) {
        checkPage();
        // Leaves one blank, where the other branches of this method leave an empty line.
        line = " ";
    }
}

void AvCommands::checkPage()
{
    connection::ClientContext &ctx = m_context.client;
    const QString dir = QDir(text::fromWire(m_host.appDir())).filePath(QString::fromLatin1(names::kCacheDir));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("propcheck.htm"));
    // Written under a temporary name and renamed over the old page.
    QString error;
    // On failure the error goes to the chat log and the page is not opened, so an older page is
    // not shown as if it were current.
    if (!files::writeAtomically(path, propCheckPage(ctx, m_host.hasModerationRights()), files::Access::Normal,
                                &error)) {
        ctx.chat.addChatLine(text::toWire(error));
        return;
    }
    m_context.desktop.openUrl(QUrl::fromLocalFile(path).toEncoded());
}

void AvCommands::toggleRows(QByteArray &line)
{
    connection::ClientContext &ctx = m_context.client;
    const connection::RoomUserRec *me = ctx.users.at(ctx.users.myUserIndex());
    // The tag is chosen from my present state, and a missing record counts as not flipped. The
    // record itself is not changed here.
    if (matchesKeyword(line, "FLIP"))
        send(room::flipTag(me && me->flip));
    // Sends all three off tags without looking at the present state.
    if (matchesKeyword(line, "NORMAL")) {
        send("[FLIP OFF  ]");
        send("[SMALL OFF ]");
        send("[UPSIDE OFF]");
    }
    if (matchesKeyword(line, "UPSIDEDOWN") || matchesKeyword(line, "UPSIDE DOWN"))
        send(room::upsideTag(me && me->upsideDown));
    if (matchesKeyword(line, "SMALL"))
        send(room::smallTag(me && me->small));
    if (matchesKeyword(line, "SAVEAV"))
        m_host.clickSaveAv();
    // The keyword includes its blank, so the name starts at the seventh character: "'SAVE cat"
    // gives "cat". A blank name does nothing.
    if (matchesKeyword(line, "SAVE ")) {
        if (const QByteArray name = restFrom(line, 7).trimmed(); !name.isEmpty())
            m_host.saveNamedAvMacro(name);
    }
    if (matchesKeyword(line, "WEAR ")) {
        if (const QByteArray name = restFrom(line, 7).trimmed(); !name.isEmpty())
            m_host.wearNamedAvMacro(name);
    }
    if (matchesKeyword(line, "NAKED"))
        m_host.clickNaked();
}

} // namespace qo::shell
