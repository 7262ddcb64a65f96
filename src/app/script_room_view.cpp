// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room view over the room's parts.
#include "app/script_room_view.h"

#include "connection/own_avatar.h"
#include "connection/room_reset.h"
#include "platform/media_output.h"
#include "room/frame_composer.h"
#include "room/link_dispatcher.h"
#include "room/mouse_input.h"
#include "room/script_link_gate.h"
#include "room/spot_states.h"
#include "room/web_spots.h"
#include "shell/chat_log_writer.h"

namespace qo::app {

ScriptRoomView::ScriptRoomView(room::SpotStates &spots, room::LinkDispatcher &links, platform::MediaOutput &output,
                               room::WebSpots &webSpots, room::FrameComposer &frame, const room::PointerState &pointer,
                               connection::OwnAvatar &ownAv, const connection::RoomLocalState &local,
                               shell::ChatLogWriter &chat)
    : m_spots(spots),
      m_links(links),
      m_output(output),
      m_webSpots(webSpots),
      m_frame(frame),
      m_pointer(pointer),
      m_ownAv(ownAv),
      m_local(local),
      m_chat(chat)
{
}

// SetSpotState checks no range; the spot table guards its own indexes.
void ScriptRoomView::setSpotState(int spot, int state, const scripting::LinkOrigin &origin)
{
    room::ScriptLinkGate gate(origin, *this, m_chat);
    m_spots.setSpotState(spot, state, gate);
}

void ScriptRoomView::requestRedraw()
{
    m_frame.requestRedraw();
}

// Every kind of link, qoc:// server changes included (the dispatcher hands those on).
void ScriptRoomView::dispatchUrl(const QByteArray &url, const scripting::LinkOrigin &origin)
{
    room::ScriptLinkGate gate(origin, *this, m_chat);
    if (gate.admit(url))
        m_links.dispatchUrl(url);
}

// The short room change: SavedAV, media off, "[LEFT ROOM ]", reset, "[ENTER ROOM]" + room.
void ScriptRoomView::gotoRoomNumber(int room)
{
    m_links.shortRoomChange(QByteArray::number(room));
}

// The web spots refuse local addresses and follow the web-spot setting themselves.
void ScriptRoomView::activateBrowser(int n, int x, int y, int w, int h, const QByteArray &url)
{
    m_webSpots.activateBrowser(n, x, y, w, h, url);
}

// VideoStopCountdown := 0: the main tick stops the movie.
void ScriptRoomView::stopVideo()
{
    m_links.stopVideo();
}

void ScriptRoomView::stopMidi()
{
    m_output.stopMidi();
}

void ScriptRoomView::stopWav()
{
    m_output.stopWav();
}

void ScriptRoomView::wearAvMacroSlot(int n)
{
    if (n >= 1 && n <= 10)
        m_ownAv.wearAvMacroSlot(n);
}

void ScriptRoomView::sendAvChange()
{
    m_ownAv.sendAvChange();
}

int ScriptRoomView::mouseX() const { return m_pointer.mouseX; }
int ScriptRoomView::mouseY() const { return m_pointer.mouseY; }
bool ScriptRoomView::escapePressed() const { return m_local.escapePressed; }

// The log window's plain line: no colour, no link styling; scrolls unless held.
void ScriptRoomView::appendPlainLogLine(const QByteArray &text)
{
    m_chat.addPlainLine(text);
}

void ScriptRoomView::appendRoomScriptLogLine(const QByteArray &text)
{
    m_chat.addRoomScriptLine(text);
}

} // namespace qo::app
