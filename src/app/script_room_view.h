// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room view in the running client: the room's spot states, link dispatcher,
// media output, web spots, my own AV, pointer and key state, and the chat log's plain append,
// behind the one interface the script routines call. Links of room runs pass the room-script
// link gate. Main thread only: the routines reach it through the script host's synchronous
// hand-off.
#pragma once

#include "scripting/script_room_view.h"

#include <QByteArray>

namespace qo::connection {
class OwnAvatar;
struct RoomLocalState;
} // namespace qo::connection
namespace qo::platform {
class MediaOutput;
}
namespace qo::room {
class FrameComposer;
class LinkDispatcher;
class SpotStates;
class WebSpots;
struct PointerState;
} // namespace qo::room
namespace qo::shell {
class ChatLogWriter;
}

namespace qo::app {

class ScriptRoomView final : public scripting::ScriptRoomView {
public:
    // `links` serves GotoURL, GotoRoomNumber and StopVid; `output` StopMid and StopWAV; `webSpots`
    // ActivateBrowser; `frame` RedrawFlag; `pointer` MouseX and MouseY; `local` EscapePressed.
    ScriptRoomView(room::SpotStates &spots, room::LinkDispatcher &links, platform::MediaOutput &output,
                   room::WebSpots &webSpots, room::FrameComposer &frame, const room::PointerState &pointer,
                   connection::OwnAvatar &ownAv, const connection::RoomLocalState &local, shell::ChatLogWriter &chat);

    void setSpotState(int spot, int state, const scripting::LinkOrigin &origin) override;
    void requestRedraw() override;
    void dispatchUrl(const QByteArray &url, const scripting::LinkOrigin &origin) override;
    void gotoRoomNumber(int room) override;
    void activateBrowser(int n, int x, int y, int w, int h, const QByteArray &url) override;
    void stopVideo() override;
    void stopMidi() override;
    void stopWav() override;
    void wearAvMacroSlot(int n) override;
    void sendAvChange() override;
    int mouseX() const override;
    int mouseY() const override;
    bool escapePressed() const override;
    void appendPlainLogLine(const QByteArray &text) override;
    void appendRoomScriptLogLine(const QByteArray &text) override;

private:
    room::SpotStates &m_spots;
    room::LinkDispatcher &m_links;
    platform::MediaOutput &m_output;
    room::WebSpots &m_webSpots;
    room::FrameComposer &m_frame;
    const room::PointerState &m_pointer;
    connection::OwnAvatar &m_ownAv;
    const connection::RoomLocalState &m_local;
    shell::ChatLogWriter &m_chat;
};

} // namespace qo::app
