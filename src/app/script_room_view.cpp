// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room view over the room wiring's parts.
#include "app/script_room_view.h"

#include "platform/media_output.h"
#include "room/frame_composer.h"
#include "room/link_dispatcher.h"
#include "room/mouse_input.h"
#include "room/own_av.h"
#include "room/spot_states.h"
#include "room/web_spots.h"

namespace qo::app {

// SetSpotState checks no range; the spot table guards its own indexes.
void ScriptRoomView::setSpotState(int spot, int state)
{
    if (m_parts.spots)
        m_parts.spots->setSpotState(spot, state);
}

void ScriptRoomView::requestRedraw()
{
    if (m_parts.frame)
        m_parts.frame->requestRedraw();
}

// Every kind of link, qoc:// server changes included (the dispatcher hands those on).
void ScriptRoomView::dispatchUrl(const QByteArray &url)
{
    if (m_parts.links)
        m_parts.links->dispatchUrl(url);
}

// The short room change: SavedAV, media off, "[LEFT ROOM ]", reset, "[ENTER ROOM]" + room.
void ScriptRoomView::gotoRoomNumber(int room)
{
    if (m_parts.links)
        m_parts.links->shortRoomChange(QByteArray::number(room));
}

// The web spots refuse local addresses and follow the web-spot setting themselves.
void ScriptRoomView::activateBrowser(int n, int x, int y, int w, int h, const QByteArray &url)
{
    if (m_parts.webSpots && n >= 1 && n <= room::kWebSpots)
        m_parts.webSpots->activateBrowser(n, x, y, w, h, url);
}

// VideoStopCountdown := 0: the main tick stops the movie.
void ScriptRoomView::stopVideo()
{
    if (m_parts.links)
        m_parts.links->stopVideo();
}

void ScriptRoomView::stopMidi()
{
    if (m_parts.output)
        m_parts.output->stopMidi();
}

void ScriptRoomView::stopWav()
{
    if (m_parts.output)
        m_parts.output->stopWav();
}

void ScriptRoomView::wearAvMacroSlot(int n)
{
    if (room::OwnAv *own = ownAv(); own && n >= 1 && n <= 10)
        own->wearAvMacroSlot(n);
}

void ScriptRoomView::sendAvChange()
{
    if (room::OwnAv *own = ownAv())
        own->sendAvChange();
}

int ScriptRoomView::mouseX() const { return m_parts.pointer ? m_parts.pointer->mouseX : 0; }
int ScriptRoomView::mouseY() const { return m_parts.pointer ? m_parts.pointer->mouseY : 0; }
bool ScriptRoomView::escapePressed() const { return m_parts.escapePressed && m_parts.escapePressed(); }

void ScriptRoomView::appendPlainLogLine(const QByteArray &text)
{
    if (m_parts.appendPlainLogLine)
        m_parts.appendPlainLogLine(text);
}

} // namespace qo::app
