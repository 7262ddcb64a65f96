// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's room lock icons: LockedImage32 shows while my room is locked, UnlockedImage32
// while it is not; the room-state tags place them (a left edge of -20 is out of view). A press on
// the locked icon asks to unlock the room, on the unlocked one to lock it, only when connected.
#pragma once

#include <QImage>
#include <QWidget>

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools::ui {

class RoomLockIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 16;
    // `locked`: LockedImage32, which sends "[UNLOCKROOM]"; else UnlockedImage32 with "[LOCK ROOM ]".
    RoomLockIcon(connection::ClientContext &ctx, bool locked, int top, QWidget *parent);
    // A skin's 16 x 16 picture in place of the built-in padlock.
    void setPicture(const QImage &picture);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    connection::ClientContext &m_ctx;
    bool m_locked;
    QImage m_picture;
};

} // namespace qo::tools::ui
