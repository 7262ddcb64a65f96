// SPDX-License-Identifier: GPL-3.0-or-later
// The room panel's movie: frames from the player's video sink, painted scaled into the widget.
#pragma once

#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace qo::room::ui {

class MovieWidget : public QWidget
{
public:
    explicit MovieWidget(QWidget *parent = nullptr);

    // What a media player plays into.
    QVideoSink *sink() const { return m_sink; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
};

} // namespace qo::room::ui
