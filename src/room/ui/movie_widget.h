// SPDX-License-Identifier: GPL-3.0-or-later
// The room panel's movie: the player's frames as pictures (platform::VideoFrameTarget), painted
// scaled into the widget with their aspect ratio kept.
#pragma once

#include "platform/media_module.h"

#include <QImage>
#include <QWidget>

namespace qo::room::ui {

class MovieWidget : public QWidget, public platform::VideoFrameTarget
{
public:
    explicit MovieWidget(QWidget *parent = nullptr);

    void showFrame(const QImage &frame) override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_frame;
};

} // namespace qo::room::ui
