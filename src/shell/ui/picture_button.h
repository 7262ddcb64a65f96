// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control of the main window (tool band, mini buttons, AV strip): a label that reports
// presses, releases and moves in its own pixel coordinates.
#pragma once

#include <QLabel>

namespace qo::shell::ui {

class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

signals:
    void pressed(int x, int y, Qt::MouseButton button);
    void released(int x, int y, Qt::MouseButton button);
    void moved(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace qo::shell::ui
