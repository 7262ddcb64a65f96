// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/ui/movie_widget.h"

#include <QPainter>
#include <QVideoSink>

namespace qo::room::ui {

MovieWidget::MovieWidget(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        if (isVisible())
            update();
    });
}

void MovieWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::KeepAspectRatio;
    m_frame.paint(&painter, QRectF(rect()), options);
}

} // namespace qo::room::ui
