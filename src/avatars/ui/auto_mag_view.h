// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's screen magnifier (AutoMag): 110 x 110 pixels showing the 33 x 33 screen pixels
// around the pointer enlarged, with a cross-hair; redrawn every 100 ms while shown and after each
// canvas release. Where the screen cannot be read (Wayland) it shows the client's own window
// under the pointer, and says so once in the chat log.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace qo::platform {
class ScreenGrabber;
}

namespace qo::avatars::ui {

class AutoMagView : public QWidget {
    Q_OBJECT
public:
    AutoMagView(platform::ScreenGrabber &grabber, QWidget *parent);
    void setOn(bool on);
    // One redraw around `globalPos`.
    void redrawAt(QPoint globalPos);
    const QImage &shown() const { return m_shown; }

signals:
    // Once, the first time the view is switched on without screen access.
    void showsOwnWindowsOnly();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    platform::ScreenGrabber &m_grabber;
    bool m_noted = false;
    QTimer m_timer;
    QImage m_shown;
};

} // namespace qo::avatars::ui
