// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/movie_widget.h"

#include <QPainter>

namespace qo::room::ui {

MovieWidget::MovieWidget(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must cover the whole widget; its black
    // fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MovieWidget::showFrame(const QImage &frame)
{
    // Kept even while hidden, so the latest frame appears as soon as the widget is shown.
    m_frame = frame;
    if (isVisible())
        update();
}

void MovieWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Centred in the widget, as large as fits.
    const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    // A 200x100 frame in a 400x400 widget is scaled to 400x200 and drawn at (0, 100), with black
    // bars above and below.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

} // namespace qo::room::ui
