// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms family's services that other install files call (rooms.cpp).
#pragma once

#include "room/mouse_input.h"

#include <QByteArray>

namespace qo::app {

struct ClientParts;

// A room medium from the server's media address; a name no address can be made of is logged.
void requestRoomMedia(ClientParts &p, const QByteArray &file);
// The loader's and the download completion's pictures into the frame, and a redraw.
void showRoomPictures(ClientParts &p);
// The enter and leave chimes of the program folder, when chimes are on and no movie plays.
void playChime(ClientParts &p, const QByteArray &file);
// The name's height of my prop 1, where the walking click aims.
int myNameY(const ClientParts &p);
// The tick's movie countdowns: start (VideoStartCountdown) or stop, in ticks.
void setVideoCountdown(ClientParts &p, bool start, int ticks);
// RoomScriptLoadPending with the room's script and name: the tick compiles the file when set.
void setRoomScriptPending(ClientParts &p, bool pending);
// The log window's sounds panel: 92 pixels high, 128 in a room with a movie.
void setSoundsPanelHeight(ClientParts &p, int height);
// The log window's plain line, for the script library's SendTextToLog.
void appendPlainLogLine(ClientParts &p, const QByteArray &text);

} // namespace qo::app
