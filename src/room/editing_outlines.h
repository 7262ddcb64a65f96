// SPDX-License-Identifier: GPL-3.0-or-later
// The outlines over the composed room while spots are edited (Ctrl held or the room edit mode):
// every spot's rectangle, the edited one in its own colour with eight knobs. Exact spans on the
// opaque picture.
#pragma once

#include "connection/room_record.h"

#include <QImage>

namespace qo {
class ChatLog;
}

namespace qo::room {

class SpotEditor;

// Outlines every spot of `room` on `picture`; the edited spot of a showing editor gets the knobs,
// and its negative edges are clamped to 0 in the record (the editor shows the "0").
void drawEditingOutlines(QImage &picture, connection::RoomRec &room, SpotEditor &editor, ChatLog &log);

} // namespace qo::room
