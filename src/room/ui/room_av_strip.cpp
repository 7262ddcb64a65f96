// SPDX-License-Identifier: GPL-3.0-or-later
// The room AV strip (see room_av_strip.h).
#include "room/ui/room_av_strip.h"

#include "room/own_av.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace qo::room {

namespace {

constexpr int kButton = 16;
constexpr int kButtons = 5;

// A triangle pointing left (dir -1) or right (dir 1) with its tip at x.
void triangle(QPainter &p, int x, int dir)
{
    p.drawPolygon(QPolygon({QPoint(x, 8), QPoint(x - 5 * dir, 3), QPoint(x - 5 * dir, 13)}));
}

} // namespace

QImage RoomAvStrip::buttons()
{
    QImage img(kButton * kButtons, kButton, QImage::Format_ARGB32);
    img.fill(QColor(212, 208, 200));
    QPainter p(&img);
    for (int k = 0; k < kButtons; ++k) {
        const int x0 = k * kButton;
        p.setPen(QColor(255, 255, 255));
        p.drawLine(x0, 0, x0 + 14, 0);
        p.drawLine(x0, 0, x0, 14);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(x0 + 15, 0, x0 + 15, 15);
        p.drawLine(x0, 15, x0 + 15, 15);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    // First: a bar and a left triangle; previous: a left triangle.
    p.drawRect(3, 3, 2, 10);
    triangle(p, 6, -1);
    triangle(p, 16 + 5, -1);
    // Save: a disk.
    p.setBrush(QColor(40, 60, 160));
    p.drawRect(32 + 3, 3, 10, 10);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(32 + 5, 3, 6, 4);
    // Next: a right triangle; last: a right triangle and a bar.
    p.setBrush(QColor(0, 0, 0));
    triangle(p, 48 + 10, 1);
    triangle(p, 64 + 9, 1);
    p.drawRect(64 + 11, 3, 2, 10);
    return img;
}

RoomAvStrip::RoomAvStrip(QLabel *label, OwnAv &ownAv) : QObject(label), m_label(label), m_ownAv(ownAv)
{
    setPicture(buttons());
    label->resize(kButton * kButtons, kButton);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->installEventFilter(this);
}

void RoomAvStrip::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_label->setPixmap(QPixmap::fromImage(m_picture));
}

void RoomAvStrip::setShown(bool on)
{
    if (on == shown() && m_label->isHidden() == !on)
        return;
    m_label->setVisible(on);
    m_label->setEnabled(on);
    if (on)
        m_label->raise();
}

bool RoomAvStrip::shown() const
{
    return m_label->isEnabled() && !m_label->isHidden();
}

bool RoomAvStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
        // A hidden or disabled strip has no buttons to press.
        if (shown())
            m_ownAv.roomAvStripPressed(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qo::room
