// SPDX-License-Identifier: GPL-3.0-or-later
// The gate on the links downloaded room code follows: GotoURL, GotoURLNumber and the state links
// of SetSpotToStateLocally and SetSpotsLocally. A link that leaves the room view (a web page, mail,
// another server, a file request, a room definition save) opens from a room run only when the
// user's own click or key fired the run (room events 3, 4 and 10), and once per run; otherwise
// nothing opens and the log gets one line per run. A room run's "log:" link is written in the
// room-script style. Every other link, and every link of a client script, passes unchanged.
#pragma once

#include "room/spot_states.h"
#include "scripting/script_room_view.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qo {
class ChatLog;
}

namespace qo::room {

// The working-text prefixes the gate holds back.
inline constexpr const char *kGatedLinkPrefixes[] = {"http://", "https://", "mailto:", "qoc://", "file:", "rmdef:"};

// The room events fired by the user's own click or key.
bool userFiredEvent(int event);

class ScriptLinkGate final : public LinkGate {
public:
    // `log` takes a room run's "log:" lines, `chat` the refusal's line.
    ScriptLinkGate(const scripting::LinkOrigin &origin, scripting::ScriptRoomView &log, ChatLog &chat);

    bool admit(QByteArrayView link) override;

private:
    scripting::LinkOrigin m_origin;
    scripting::ScriptRoomView &m_log;
    ChatLog &m_chat;
};

} // namespace qo::room
