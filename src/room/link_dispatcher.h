// SPDX-License-Identifier: GPL-3.0-or-later
// DispatchURL: every clickable thing ends in one link text, and its prefix names one action (room
// change by name or number, server change, web spot, external page, spot state, video, tool
// window, file request, room definition save, prop, log line). Also the room changes themselves
// and SendSpotState. Main thread only; script calls arrive here through the main-thread call.
#pragma once

#include "connection/room_change.h"
#include "room/tool_windows.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <utility>

namespace qo {
class Prompts;
}

namespace qo::room {

class SpotStates;
class WebSpots;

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

// The tool window a "wo:" link opens, by the letter after the prefix: c s i a o p l u r; any
// other letter is no tool window.
std::optional<ToolWindow> toolWindowOfLetter(char letter);

// Where links that leave the room go: the desktop's handler, the tool windows, another server.
// The composition root implements it.
class LinkWindows {
public:
    virtual ~LinkWindows() = default;
    // mailto, http and https addresses, with the desktop's default handler.
    virtual void openExternal(const QByteArray &url) = 0;
    // The tool window's ordinary show.
    virtual void openToolWindow(ToolWindow window) = 0;
    // A "qoc://" link (lower case, trimmed): the server change, signing on with the password
    // saved for that host.
    virtual void changeServer(QByteArrayView link) = 0;
};

class LinkDispatcher {
public:
    // "spotl:" links change spot states, "web1:".."web4:" links load web spots; "file:" asks and
    // "rmdef:" asks for the room definition's file.
    LinkDispatcher(connection::RoomChange &roomChange, SpotStates &spots, WebSpots &webSpots, Prompts &prompts,
                   LinkWindows &windows);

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
    void saveRoomDefinition(QByteArrayView fileName);

    connection::ClientContext &m_ctx;
    connection::RoomChange &m_roomChange;
    SpotStates &m_spots;
    WebSpots &m_webSpots;
    Prompts &m_prompts;
    LinkWindows &m_windows;
};

} // namespace qo::room
