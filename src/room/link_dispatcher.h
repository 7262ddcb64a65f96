// SPDX-License-Identifier: GPL-3.0-or-later
// DispatchURL: every clickable thing ends in one link text, and its prefix names one action (room
// change by name or number, server change, web spot, external page, spot state, video, tool
// window, file request, room definition save, prop, log line). Also the room changes themselves
// and SendSpotState. Main thread only; script calls arrive here through the main-thread call.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/session_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace qo::room {

// The prefixes a link must begin with, in the order they are checked (the working text).
inline constexpr const char *kLinkPrefixes[] = {
    "startvid:", "stopvid:", "web1:", "web2:", "web3:", "web4:", "rm:", "rm#", "log:", "rmdef:",
    "file:", "prop:", "mailto:", "https://", "http://", "qoc://", "spotl:", "wo:", "spot:",
};

// The working text of a link: blanks and control characters trimmed, lower-cased (Windows-1252
// letters too), a leading "kel" made "qoc".
QByteArray linkWorkingText(QByteArrayView link);

// Bytes <= blank removed at both ends.
QByteArrayView trimLink(QByteArrayView link);

struct LinkHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    connection::SessionState *session = nullptr;
    connection::RoomUsers *users = nullptr;
    connection::RoomRec *room = nullptr; // CurrentRoom

    std::function<void(bool start, int ticks)> videoCountdown; // VideoStartCountdown / VideoStopCountdown
    std::function<void(int webSpot, const QByteArray &address)> webLink; // "web1:".."web4:", address after the prefix
    std::function<void(const QByteArray &url)> openExternal;   // mailto, http, https
    std::function<void(char letter)> openToolWindow;           // "wo:" letters c s i a o p l u r
    std::function<void(int spot, int state)> setSpotState;     // SetSpotState, local only
    std::function<void(QByteArrayView link)> serverChange;     // the qoc:// steps
    std::function<bool(const QString &question)> askYesNo;     // modal
    // The room definition save dialog with the proposed name; the chosen path or nothing.
    std::function<std::optional<QString>(const QString &proposed)> askRoomDefPath;
};

class LinkDispatcher {
public:
    LinkDispatcher(LinkHooks hooks, connection::RoomChange &roomChange)
        : m_hooks(std::move(hooks)), m_roomChange(roomChange)
    {
    }
    LinkHooks &hooks() { return m_hooks; }

    void dispatchUrl(QByteArrayView link);

    // GotoURLNumber: the room's URL n for n 1..64; anything else does nothing.
    void gotoUrlNumber(int n);
    // The two room changes; the short one is also GotoRoomNumber.
    void fullRoomChange(const QByteArray &roomName);
    void shortRoomChange(const QByteArray &roomNumber);
    bool sendSpotState(int spot, int state);
    void stopVideo();

private:
    void chat(QByteArrayView text);
    bool send(QByteArrayView tag, QByteArrayView payload);
    // Both numbers of "spot:" / "spotl:" clamped: spot 0..64, state 0..200.
    static std::pair<int, int> spotPair(QByteArrayView text);
    bool sameRoom(const QByteArray &uid, std::uint32_t generation) const;

    LinkHooks m_hooks;
    connection::RoomChange &m_roomChange;
};

} // namespace qo::room
