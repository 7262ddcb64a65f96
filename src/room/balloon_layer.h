// SPDX-License-Identifier: GPL-3.0-or-later
// The layer over the composed room: the notice in the top-left corner and every user's talk
// balloon, each with its countdown. It draws onto the picture on show, after the room below it
// was copied there, and moves the queues on as their times run out.
#pragma once

#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "room/balloon_renderer.h"
#include "room/frame_settings.h"

#include <QImage>

class QPainter;

namespace qo {
class ChatLog;
}

namespace qo::room {

class BalloonLayer {
public:
    BalloonLayer(connection::RoomUsers &users, connection::RoomRec &room, connection::RoomLocalState &local,
                 BalloonRenderer &renderer, ChatLog &log);

    // A notice or a balloon is queued or counting down: the picture on show must be made again.
    bool pending() const;
    // The notice, then the balloons of slots 0..LastUserIndex, onto `picture`.
    void draw(QImage &picture, const FrameSettings &s);

private:
    void drawNotice(QPainter &p, QSize picture, const FrameSettings &s);
    void drawBalloons(QPainter &p, QSize picture, const FrameSettings &s);

    connection::RoomUsers &m_users;
    connection::RoomRec &m_room;
    connection::RoomLocalState &m_local;
    BalloonRenderer &m_renderer;
    ChatLog &m_log;
};

} // namespace qo::room
