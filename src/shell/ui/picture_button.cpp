// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's picture controls (see picture_button.h).
#include "shell/ui/picture_button.h"

#include <QMouseEvent>

namespace qo::shell::ui {

// Turns mouse events on a label into signals that carry the button and the pointer's whole-pixel
// position within the label.
PictureButton::PictureButton(QWidget *parent) : QLabel(parent)
{
    // Without tracking, Qt delivers moves only while a button is held, so hovering would emit no
    // moved().
    setMouseTracking(true);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit pressed(at.x(), at.y(), event->button());
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit released(at.x(), at.y(), event->button());
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit moved(at.x(), at.y());
}

} // namespace qo::shell::ui
