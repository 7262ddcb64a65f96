// SPDX-License-Identifier: GPL-3.0-or-later
// The notice and balloon layer (see balloon_layer.h).
#include "room/balloon_layer.h"

#include "common/chat_log.h"

#include <QPainter>
#include <algorithm>
#include <exception>

namespace qo::room {

namespace {

// Frames a text stays: a third of its length plus ten, at least 25, scaled by the talk interval.
int balloonTime(qsizetype length, int talkInterval)
{
    // At interval 50, 90 bytes give 40 * 50 / 100 = 20 frames, and 30 bytes give 20, raised to 25,
    // then 12. Intervals below 4 can give 0, which the callers treat as run out in the same frame.
    return std::max<int>(static_cast<int>(length / 3) + 10, 25) * talkInterval / 100;
}

} // namespace

BalloonLayer::BalloonLayer(connection::RoomUsers &users, connection::RoomRec &room,
                           connection::RoomLocalState &local, BalloonRenderer &renderer, ChatLog &log)
    : m_users(users), m_room(room), m_local(local), m_renderer(renderer), m_log(log)
{
}

bool BalloonLayer::pending() const
{
    const connection::NoticeQueue &n = m_local.notices;
    if (n.timer != 0 || n.count > 0)
        return true;
    for (int i = 0; i <= m_users.lastUserIndex(); ++i)
        if (m_users[i].balloonTimer != 0 || m_users[i].balloonCount > 0)
            return true;
    return false;
}

// Each call is one frame and moves the countdowns, so an extra call shortens the time a text
// stays. Balloons are drawn after the notice and cover it where they meet.
void BalloonLayer::draw(QImage &picture, const FrameSettings &s)
{
    QPainter p(&picture);
    drawNotice(p, picture.size(), s);
    drawBalloons(p, picture.size(), s);
}

void BalloonLayer::drawNotice(QPainter &p, QSize picture, const FrameSettings &s)
{
    connection::NoticeQueue &n = m_local.notices;
    n.count = std::clamp(n.count, 0, connection::kNoticeSlots);
    if (n.count == 0) {
        n.timer = 0; // nothing queued: nothing to show or count
        return;
    }
    if (n.timer <= 0) {
        // The frame that sets the timer draws without counting it down.
        n.timer = balloonTime(n.texts[1].size(), s.talkInterval);
        m_renderer.drawSimpleBalloon(p, picture, s.balloons, n.texts[1]);
        if (n.timer >= 1)
            return;
    } else {
        --n.timer;
        m_renderer.drawSimpleBalloon(p, picture, s.balloons, n.texts[1]);
    }
    // The notice has been drawn in this frame as well: a timer set to 3 shows it for four frames.
    // The next one starts with the following call, which finds the timer at 0.
    if (n.timer < 1) {
        n.shift();
        n.count = std::max(n.count - 1, 0);
        n.timer = 0;
    }
}

void BalloonLayer::drawBalloons(QPainter &p, QSize picture, const FrameSettings &s)
{
    const bool smallAvs = m_room.flag(connection::RoomFlag::SmallAvs);
    for (int i = 0; i <= m_users.lastUserIndex(); ++i) {
        connection::RoomUserRec &u = m_users[i];
        u.balloonCount = std::clamp(u.balloonCount, 0, connection::kBalloonSlots);
        if (u.balloonCount == 0) {
            u.balloonTimer = 0;
            continue;
        }
        const QByteArray text = u.balloons[0];
        const bool sticky = text.startsWith('^');
        if (u.balloonTimer <= 0) {
            u.balloonTimer = balloonTime(text.size(), s.talkInterval);
            // With another text waiting, a note is drawn once and leaves the queue in this same
            // frame.
            if (sticky && u.balloonCount > 1)
                u.balloonTimer = 0;
        } else if (sticky) {
            if (u.balloonCount > 1)
                u.balloonTimer = 0; // a note stays until another text is queued
        } else {
            --u.balloonTimer;
        }
        // A hidden user's queue still has to move, or pending would stay true. It loses one text
        // per frame, notes included.
        if (u.shunned || connection::isShunned(m_users, i, m_local) || u.ignored ||
            connection::isIgnored(m_users, i, m_local)) {
            u.balloonTimer = 0; // consumed undrawn
        } else {
            // An exception from one user's balloon is logged and the loop goes on to the others.
            // The countdown below still runs, so the failing text leaves the queue in time.
            try {
                m_renderer.drawTalkBalloon(p, picture, m_users, smallAvs, s.balloons, i, text, u.balloonKinds[0]);
            } catch (const std::exception &e) {
                m_log.addChatLine(QByteArray("Workimage Update Error: ") + e.what());
            }
        }
        if (u.balloonTimer < 1) {
            if (u.balloonCount > 1) {
                // Texts and kinds move together, so each text keeps its kind.
                for (int k = 0; k + 1 < connection::kBalloonSlots; ++k) {
                    u.balloons[static_cast<std::size_t>(k)] = u.balloons[static_cast<std::size_t>(k + 1)];
                    u.balloonKinds[static_cast<std::size_t>(k)] = u.balloonKinds[static_cast<std::size_t>(k + 1)];
                }
                u.balloons[connection::kBalloonSlots - 1].clear();
                u.balloonKinds[connection::kBalloonSlots - 1] = 0;
            }
            // When this was the only text, nothing was shifted: slot 0 keeps its old bytes and
            // only the count of 0 marks it as unused.
            --u.balloonCount;
            u.balloonTimer = 0;
        }
    }
}

} // namespace qo::room
