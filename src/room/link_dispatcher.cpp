// SPDX-License-Identifier: GPL-3.0-or-later
// The link dispatcher and the room changes it starts.
#include "room/link_dispatcher.h"

#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/spot_states.h"
#include "room/web_spots.h"

#include <QDir>

#include <algorithm>

namespace qo::room {

QByteArrayView trimLink(QByteArrayView link)
{
    qsizetype b = 0, e = link.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be trimmed
    // as blanks. Control characters are trimmed along with spaces.
    while (b < e && static_cast<unsigned char>(link[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(link[e - 1]) <= ' ')
        --e;
    // The result is a view into the caller's bytes and is valid only as long as they are. A link
    // of blanks gives an empty view.
    return link.sliced(b, e - b);
}

QByteArray linkWorkingText(QByteArrayView link)
{
    // Lower-casing is done on the decoded text so that letters outside ASCII are converted too,
    // then the text is encoded again for comparing and sending.
    QByteArray w = text::toWire(text::fromWire(trimLink(link)).toLower());
    if (w.startsWith("kel"))
        w.replace(0, 3, "qoc");
    return w;
}

std::optional<ToolWindow> toolWindowOfLetter(char letter)
{
    // Only lower-case letters are listed because the caller passes a character of the working
    // text. The '\0' it passes for a bare "wo:" falls to the default.
    switch (letter) {
    case 'c': return ToolWindow::Connect;
    case 's': return ToolWindow::ScriptEditor;
    case 'i': return ToolWindow::AvImporter;
    case 'a': return ToolWindow::AvEditor;
    case 'o': return ToolWindow::Settings;
    case 'p': return ToolWindow::Props;
    case 'l': return ToolWindow::Log;
    case 'u': return ToolWindow::UserList;
    case 'r': return ToolWindow::RoomList;
    default: return std::nullopt;
    }
}

LinkDispatcher::LinkDispatcher(connection::RoomChange &roomChange, SpotStates &spots, WebSpots &webSpots,
                               Prompts &prompts, LinkWindows &windows)
    : m_ctx(roomChange.context()),
      m_roomChange(roomChange),
      m_spots(spots),
      m_webSpots(webSpots),
      m_prompts(prompts),
      m_windows(windows)
{
}

void LinkDispatcher::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

bool LinkDispatcher::send(QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    // A false result tells the caller to stop; the failure has then already been shown in the
    // chat.
    if (m_ctx.sender.sendLine(tag, payload, &error))
        return true;
    // An unsent line ends the action after the steps already done.
    chat("Not sent: " + tag.toByteArray() + " (" + text::toWire(error) + ")");
    return false;
}

bool LinkDispatcher::sameRoom(const QByteArray &uid, std::uint32_t generation) const
{
    // Both parts are needed: the generation also rejects a return to the same room over a new
    // connection. Callers take the two values before a prompt and compare them after it.
    return m_ctx.room.uid() == uid && m_ctx.session.connectGeneration == generation;
}

std::pair<int, int> LinkDispatcher::spotPair(QByteArrayView text)
{
    const qsizetype comma = text.indexOf(',');
    // Without a comma the whole text is the spot and the state is 0. "12,3" gives {12, 3} and
    // "70,1" gives {64, 1}, since out-of-range numbers are clamped and not refused.
    const int n = leadingDigits(comma < 0 ? text : text.first(comma));
    const int s = comma < 0 ? 0 : leadingDigits(text.sliced(comma + 1));
    return {std::clamp(n, 0, 64), std::clamp(s, 0, 200)};
}

void LinkDispatcher::dispatchUrl(QByteArrayView link)
{
    const QByteArray w = linkWorkingText(link);
    // A link must pass this list before the branches below see it, so a new kind of link needs an
    // entry in kLinkPrefixes as well as a branch.
    const bool known = std::any_of(std::begin(kLinkPrefixes), std::end(kLinkPrefixes),
                                   [&w](const char *p) { return w.startsWith(p); });
    if (!known) {
        chat(w.isEmpty() ? QByteArray("URL format error - Empty URL") : "URL format error[" + w + "]");
        return;
    }
    const QByteArrayView trimmed = trimLink(link); // the link's own letter case
    // The offset is the length of the prefix, which the branch has already matched, so slicing
    // cannot run past the end.
    auto after = [&w](qsizetype n) { return w.sliced(n); };

    const bool hasMovie = !m_ctx.room.movie().isEmpty();
    connection::TickRequests &tick = m_ctx.tick;
    if (w.startsWith("stopvid:")) {
        // The link only sets a countdown in the tick requests; in a room without a movie it does
        // nothing.
        if (hasMovie)
            tick.videoStopCountdown = 10;
    } else if (w.startsWith("startvid:")) {
        if (hasMovie)
            tick.videoStartCountdown = 10;
    } else if (w.startsWith("web") && w.size() >= 5 && w[4] == ':' && w[3] >= '1' && w[3] <= '4') {
        m_webSpots.link(w[3] - '0', after(5));
    } else if (w.startsWith("mailto:") || w.startsWith("http://") || w.startsWith("https://")) {
        m_windows.openExternal(w);
    } else if (w.startsWith("wo:")) {
        // A letter that names no window is ignored without a message.
        if (const auto window = toolWindowOfLetter(w.size() > 3 ? w[3] : '\0')) {
            m_windows.openToolWindow(*window);
            // The two list windows open before their contents are requested, so a failed send
            // leaves the window open and a message in the chat.
            if (*window == ToolWindow::UserList)
                send("[LIST USERS]", "");
            else if (*window == ToolWindow::RoomList)
                send("[LIST ROOMS]", "");
        }
    } else if (w.startsWith("rm:")) {
        // The trimmed link begins with the prefix in some case: the name keeps the link's case.
        fullRoomChange(trimmed.sliced(3).toByteArray());
    } else if (w.startsWith("rm#")) {
        shortRoomChange(after(3));
    } else if (w.startsWith("qoc://")) {
        // The working text: lower case, trimmed, a "kel" address already made "qoc://".
        m_windows.changeServer(w);
    } else if (w.startsWith("spot:")) {
        // "spot:" sends the state to the server, while "spotl:" changes it only in this client.
        // Neither is a prefix of the other, so their order does not matter.
        const auto [n, s] = spotPair(after(5));
        sendSpotState(n, s);
    } else if (w.startsWith("spotl:")) {
        const auto [n, s] = spotPair(after(6));
        // Clamping can yield spot 0, which is not a spot to set.
        if (n >= 1)
            m_spots.setSpotState(n, s);
    } else if (w.startsWith("file:")) {
        // The name is cut from the trimmed link to keep its letter case. The second trim removes
        // blanks after the colon.
        const QByteArray name = trimLink(trimmed.sliced(5)).toByteArray();
        // These are copies, not views, because the room may change while the question is open. The
        // download is then dropped, as it was offered by the old room.
        const QByteArray uid = m_ctx.room.uid();
        const std::uint32_t generation = m_ctx.session.connectGeneration;
        const bool yes = m_prompts.askYesNo("Do you want to download " + text::fromWire(name) + "?");
        if (!yes || !sameRoom(uid, generation))
            return;
        if (!name.isEmpty())
            send("[DL A FILE ]", name);
        chat("Requesting File[" + name + "]");
    } else if (w.startsWith("rmdef:")) {
        saveRoomDefinition(trimLink(after(6)));
    } else if (w.startsWith("prop:")) {
        // "prop:abc.prp" and "prop:abc" both send "1,abc". This goes straight to the sender, so a
        // failed send is not reported in the chat.
        QByteArray id = after(5);
        if (id.endsWith(".prp"))
            id.chop(4);
        if (!id.isEmpty())
            m_ctx.sender.sendLine("[RMAVFRAME#]", "1," + id);
    } else if (w.startsWith("log:")) {
        chat(after(4));
    }
}

// RoomDefSaveDialog: the record of the room in view, one record of the room-record size.
void LinkDispatcher::saveRoomDefinition(QByteArrayView fileName)
{
    // Taken before the dialog opens, so that another room's record is never saved under the name
    // chosen for this one.
    const QByteArray uid = m_ctx.room.uid();
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    const auto path = m_prompts.askSavePath(QStringLiteral("Save Room Definition"), QDir::currentPath(),
                                            text::fromWire(fileName), QStringLiteral("Room Defintions (*.vrm)"));
    // A cancelled dialog and a changed room both end here without a message.
    if (!path || !sameRoom(uid, generation))
        return;
    QString error;
    // The record holds the room's passwords: the exported file is private to the user.
    if (!files::writeAtomically(*path, m_ctx.room.bytes(), files::Access::Secret, &error))
        chat("Room definition not saved: " + text::toWire(error));
}

void LinkDispatcher::gotoUrlNumber(int n)
{
    // Numbers outside the table are ignored, but an empty entry inside it goes on to dispatchUrl()
    // and is reported as an empty URL.
    if (n >= 1 && n <= connection::kRoomTableSize)
        dispatchUrl(m_ctx.room.url(n));
}

void LinkDispatcher::fullRoomChange(const QByteArray &roomName)
{
    // The leave event comes first, while the client is still in the room. The ready flag is
    // cleared next, and from then on captured keys go to JoyStick.pas.
    m_roomChange.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    m_ctx.session.roomScriptReady = false;
    // If this line cannot be sent, finishLeave() is not run and no new room is requested, but the
    // ready flag stays cleared.
    if (!send("[LEFT ROOM ]", ""))
        return;
    m_roomChange.finishLeave();
    send("[GOTORMNAME]", roomName);
}

// The short change runs no leave event and leaves SignOnPending, LastRoomName and the room
// script's ready flag alone.
void LinkDispatcher::shortRoomChange(const QByteArray &roomNumber)
{
    // This takes the place of prepare() in the full change; the order of leaving, finishing and
    // entering is the same.
    m_roomChange.keepAvAndStopMedia();
    if (!send("[LEFT ROOM ]", ""))
        return;
    m_roomChange.finishLeave();
    send("[ENTER ROOM]", roomNumber);
}

bool LinkDispatcher::sendSpotState(int spot, int state)
{
    // A spot of 3 and a state of 1 send "3,1". The local spot is not changed here, and the result
    // says only whether the line was sent.
    return send("[SPOT STATE]", QByteArray::number(spot) + "," + QByteArray::number(state));
}

void LinkDispatcher::stopVideo()
{
    // Sets the countdown to 0 directly, where a "stopvid:" link sets it to 10, and does so whether
    // or not the room has a movie.
    m_ctx.tick.videoStopCountdown = 0;
}

} // namespace qo::room
