// SPDX-License-Identifier: GPL-3.0-or-later
// One of the AV editor's pictures on screen at one screen pixel per picture pixel, colour only
// (alpha is not shown, so the empty pixel is green), with an XOR overlay of focus frames and the
// mouse handed on in picture pixels.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

namespace qo::avatars::ui {

class PictureView : public QWidget {
    Q_OBJECT
public:
    PictureView(const char *objectName, const QImage *image, QWidget *parent);
    // Frames drawn with XOR over the picture; null: none.
    void setFrames(const std::vector<QRect> *frames) { m_frames = frames; }
    QSize sizeHint() const override;

signals:
    void pressed(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPoint at);
    void released(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    const QImage *m_image;
    const std::vector<QRect> *m_frames = nullptr;
};

} // namespace qo::avatars::ui
