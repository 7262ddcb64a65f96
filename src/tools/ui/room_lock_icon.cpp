// SPDX-License-Identifier: GPL-3.0-or-later
// The room lock icons.
#include "tools/ui/room_lock_icon.h"

#include "common/line_sender.h"
#include "connection/client_context.h"
#include "connection/session_state.h"

#include <QPainter>

namespace qo::tools::ui {

// Draws one room lock icon and turns a press on it into a room command. The locked flag is fixed
// at construction and picks the name, the tooltip, the command and the padlock's shape, so the two
// states need two widgets.
RoomLockIcon::RoomLockIcon(connection::ClientContext &ctx, bool locked, int top, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_locked(locked)
{
    setObjectName(locked ? QStringLiteral("LockedImage32") : QStringLiteral("UnlockedImage32"));
    setToolTip(locked ? QStringLiteral("Unlock the room.") : QStringLiteral("Lock the room."));
    setGeometry(-20, top, kSide, kSide);
}

void RoomLockIcon::mousePressEvent(QMouseEvent *)
{
    if (m_ctx.session.connected.load())
        m_ctx.sender.sendLine(m_locked ? "[UNLOCKROOM]" : "[LOCK ROOM ]", {});
}

void RoomLockIcon::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

// A skin's picture, else the built-in look: a padlock, shut or open.
void RoomLockIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_picture.isNull()) {
        // Source mode copies the picture's alpha too, instead of blending the picture over the
        // background.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_picture);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().windowText().color(), 1.5));
    p.setBrush(m_locked ? QColor(200, 40, 40) : QColor(40, 160, 40));
    p.drawRect(QRectF(3, 7, 10, 8));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(5, 2, 6, 8);
    // Angles count in sixteenths of a degree, so 180 * 16 is the upper half circle; open, its box
    // moves from (5, 2) to (8, 1).
    p.drawArc(m_locked ? shackle : shackle.translated(3, -1), 0, 180 * 16);
}

} // namespace qo::tools::ui
