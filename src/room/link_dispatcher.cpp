// SPDX-License-Identifier: GPL-3.0-or-later
// The link dispatcher and the room changes it starts.
#include "room/link_dispatcher.h"

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "common/text_codec.h"

#include <algorithm>

namespace qo::room {

QByteArrayView trimLink(QByteArrayView link)
{
    qsizetype b = 0, e = link.size();
    while (b < e && static_cast<unsigned char>(link[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(link[e - 1]) <= ' ')
        --e;
    return link.sliced(b, e - b);
}

QByteArray linkWorkingText(QByteArrayView link)
{
    QByteArray w = text::toWire(text::fromWire(trimLink(link)).toLower());
    if (w.startsWith("kel"))
        w.replace(0, 3, "qoc");
    return w;
}

void LinkDispatcher::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

bool LinkDispatcher::send(QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    if (m_hooks.sender && m_hooks.sender->sendLine(tag, payload, &error))
        return true;
    // An unsent line ends the action after the steps already done.
    chat("Not sent: " + tag.toByteArray() + " (" + text::toWire(error) + ")");
    return false;
}

bool LinkDispatcher::sameRoom(const QByteArray &uid, std::uint32_t generation) const
{
    return (!m_hooks.room || m_hooks.room->uid() == uid)
        && (!m_hooks.session || m_hooks.session->connectGeneration == generation);
}

std::pair<int, int> LinkDispatcher::spotPair(QByteArrayView text)
{
    const qsizetype comma = text.indexOf(',');
    const int n = leadingDigits(comma < 0 ? text : text.first(comma));
    const int s = comma < 0 ? 0 : leadingDigits(text.sliced(comma + 1));
    return {std::clamp(n, 0, 64), std::clamp(s, 0, 200)};
}

void LinkDispatcher::dispatchUrl(QByteArrayView link)
{
    const QByteArray w = linkWorkingText(link);
    const bool known = std::any_of(std::begin(kLinkPrefixes), std::end(kLinkPrefixes),
                                   [&w](const char *p) { return w.startsWith(p); });
    if (!known) {
        chat(w.isEmpty() ? QByteArray("URL format error - Empty URL") : "URL format error[" + w + "]");
        return;
    }
    const QByteArrayView trimmed = trimLink(link); // the link's own letter case
    auto after = [&w](qsizetype n) { return w.sliced(n); };

    const bool hasMovie = m_hooks.room && !m_hooks.room->movie().isEmpty();
    if (w.startsWith("stopvid:")) {
        if (hasMovie && m_hooks.videoCountdown)
            m_hooks.videoCountdown(false, 10);
    } else if (w.startsWith("startvid:")) {
        if (hasMovie && m_hooks.videoCountdown)
            m_hooks.videoCountdown(true, 10);
    } else if (w.startsWith("web") && w.size() >= 5 && w[4] == ':' && w[3] >= '1' && w[3] <= '4') {
        if (m_hooks.webLink)
            m_hooks.webLink(w[3] - '0', after(5));
    } else if (w.startsWith("mailto:") || w.startsWith("http://") || w.startsWith("https://")) {
        if (m_hooks.openExternal)
            m_hooks.openExternal(w);
    } else if (w.startsWith("wo:")) {
        const char letter = w.size() > 3 ? w[3] : '\0';
        if (QByteArrayView("csiaoplur").contains(letter) && letter != '\0') {
            if (m_hooks.openToolWindow)
                m_hooks.openToolWindow(letter);
            if (letter == 'u')
                send("[LIST USERS]", "");
            else if (letter == 'r')
                send("[LIST ROOMS]", "");
        }
    } else if (w.startsWith("rm:")) {
        // The trimmed link begins with the prefix in some case: the name keeps the link's case.
        fullRoomChange(trimmed.sliced(3).toByteArray());
    } else if (w.startsWith("rm#")) {
        shortRoomChange(after(3));
    } else if (w.startsWith("qoc://")) {
        if (m_hooks.serverChange)
            m_hooks.serverChange(link);
    } else if (w.startsWith("spot:")) {
        const auto [n, s] = spotPair(after(5));
        sendSpotState(n, s);
    } else if (w.startsWith("spotl:")) {
        const auto [n, s] = spotPair(after(6));
        if (n >= 1 && m_hooks.setSpotState)
            m_hooks.setSpotState(n, s);
    } else if (w.startsWith("file:")) {
        const QByteArray name = trimLink(trimmed.sliced(5)).toByteArray();
        const QByteArray uid = m_hooks.room ? m_hooks.room->uid() : QByteArray();
        const std::uint32_t generation = m_hooks.session ? m_hooks.session->connectGeneration : 0;
        const bool yes = m_hooks.askYesNo && m_hooks.askYesNo("Do you want to download " + text::fromWire(name) + "?");
        if (!yes || !sameRoom(uid, generation))
            return;
        if (!name.isEmpty())
            send("[DL A FILE ]", name);
        chat("Requesting File[" + name + "]");
    } else if (w.startsWith("rmdef:")) {
        if (!m_hooks.room || !m_hooks.askRoomDefPath)
            return;
        const QByteArray uid = m_hooks.room->uid();
        const std::uint32_t generation = m_hooks.session ? m_hooks.session->connectGeneration : 0;
        const auto path = m_hooks.askRoomDefPath(text::fromWire(trimLink(after(6))));
        if (!path || !sameRoom(uid, generation))
            return;
        QString error;
        // The record holds the room's passwords: the exported file is private to the user.
        if (!files::writeAtomically(*path, m_hooks.room->bytes(), files::Access::Secret, &error))
            chat("Room definition not saved: " + text::toWire(error));
    } else if (w.startsWith("prop:")) {
        QByteArray id = after(5);
        if (id.endsWith(".prp"))
            id.chop(4);
        if (!id.isEmpty() && m_hooks.sender)
            m_hooks.sender->sendLine("[RMAVFRAME#]", "1," + id);
    } else if (w.startsWith("log:")) {
        chat(after(4));
    }
}

void LinkDispatcher::gotoUrlNumber(int n)
{
    if (m_hooks.room && n >= 1 && n <= connection::kRoomTableSize)
        dispatchUrl(m_hooks.room->url(n));
}

void LinkDispatcher::fullRoomChange(const QByteArray &roomName)
{
    m_roomChange.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    if (m_hooks.session)
        m_hooks.session->roomScriptReady = false;
    if (!send("[LEFT ROOM ]", ""))
        return;
    m_roomChange.finishLeave();
    send("[GOTORMNAME]", roomName);
}

// The short change runs no leave event and leaves SignOnPending, LastRoomName and the room
// script's ready flag alone.
void LinkDispatcher::shortRoomChange(const QByteArray &roomNumber)
{
    m_roomChange.keepAvAndStopMedia();
    if (!send("[LEFT ROOM ]", ""))
        return;
    m_roomChange.finishLeave();
    send("[ENTER ROOM]", roomNumber);
}

bool LinkDispatcher::sendSpotState(int spot, int state)
{
    return send("[SPOT STATE]", QByteArray::number(spot) + "," + QByteArray::number(state));
}

void LinkDispatcher::stopVideo()
{
    if (m_hooks.videoCountdown)
        m_hooks.videoCountdown(false, 0);
}

} // namespace qo::room
