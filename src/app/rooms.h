// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms family's services that other install files call (rooms.cpp).
#pragma once

#include <QByteArray>

namespace qo::app {

struct ClientParts;

// A room medium from the server's media address; a name no address can be made of is logged.
void requestRoomMedia(ClientParts &p, const QByteArray &file);
// The room's pictures into the frame, and a redraw.
void showRoomPictures(ClientParts &p);
// The enter and leave chimes of the program folder, when chimes are on and no movie plays.
void playChime(ClientParts &p, const QByteArray &file);
// The name's height of my prop 1, where the walking click aims.
int myNameY(const ClientParts &p);

} // namespace qo::app
