// SPDX-License-Identifier: GPL-3.0-or-later
// An editor picture on screen.
#include "avatars/ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace qo::avatars::ui {

PictureView::PictureView(const char *objectName, const QImage *image, QWidget *parent)
    : QWidget(parent), m_image(image)
{
    setObjectName(QString::fromLatin1(objectName));
    setFixedSize(image->size());
    // Moves arrive with or without a button held; the tools keep their own button state.
    setMouseTracking(true);
}

QSize PictureView::sizeHint() const
{
    return m_image->size();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // RGB32 ignores the alpha byte: the picture's colour as it is.
    p.drawImage(0, 0, m_image->convertToFormat(QImage::Format_RGB32));
    if (!m_frames)
        return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::white);
    for (const QRect &r : *m_frames)
        p.drawRect(r.adjusted(0, 0, -1, -1));
}

void PictureView::mousePressEvent(QMouseEvent *e)
{
    emit pressed(e->position().toPoint(), e->button(), e->modifiers());
}

void PictureView::mouseMoveEvent(QMouseEvent *e)
{
    emit moved(e->position().toPoint());
}

void PictureView::mouseReleaseEvent(QMouseEvent *e)
{
    emit released(e->position().toPoint(), e->button(), e->modifiers());
}

} // namespace qo::avatars::ui
