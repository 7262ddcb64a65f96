// SPDX-License-Identifier: GPL-3.0-or-later
// The room view on screen: shows the composed room picture 1:1 at 1014 x 694 and reports mouse
// presses and moves in picture coordinates and the pointer's leaving. The main window embeds it;
// the frame repaints it.
#pragma once

#include <QWidget>

namespace qo::room {

class FrameComposer;

class RoomViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit RoomViewWidget(const FrameComposer &frame, QWidget *parent = nullptr);
    QSize sizeHint() const override;

signals:
    void pressed(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void released(int x, int y, Qt::MouseButton button);
    void moved(int x, int y);
    void left(); // the pointer left the view

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const FrameComposer &m_frame;
};

} // namespace qo::room
