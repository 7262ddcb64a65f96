// SPDX-License-Identifier: GPL-3.0-or-later
// The room view widget (see room_view_widget.h).
#include "room/ui/room_view_widget.h"

#include "room/frame_composer.h"

#include <QMouseEvent>
#include <QPainter>

namespace qo::room {

// Paints the composer's main image and turns mouse events into signals. The fixed size and
// unscaled drawing make widget coordinates equal picture coordinates, so positions go out
// unconverted. The widget holds only a reference to the composer, which must outlive it.
RoomViewWidget::RoomViewWidget(const FrameComposer &frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setFixedSize(kViewWidth, kViewHeight);
    // Qt no longer clears the background first, so paintEvent() has to cover the exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt would deliver moves only while a button is held.
    setMouseTracking(true);
}

QSize RoomViewWidget::sizeHint() const
{
    return {kViewWidth, kViewHeight};
}

void RoomViewWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // 1:1 in device pixels, whatever the screen's scale factor.
    const QImage &img = m_frame.mainImage();
    p.drawImage(event->rect(), img, event->rect());
}

void RoomViewWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit pressed(pos.x(), pos.y(), event->button(), event->modifiers());
}

void RoomViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit released(pos.x(), pos.y(), event->button());
}

void RoomViewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit moved(pos.x(), pos.y());
}

void RoomViewWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit left();
}

} // namespace qo::room
