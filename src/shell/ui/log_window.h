// SPDX-License-Identifier: GPL-3.0-or-later
// What the window creation and the start-up need of the log window, which the tools build: the
// task buttons' captions, the log's look, the staff icons and the saved size. The window is the
// chat log writer's sink as well.
#pragma once

#include "shell/chat_log_writer.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace qo::shell::ui {

// The log window's minimum size in pixels; a saved size below it opens at it.
inline constexpr int kLogWindowMinWidth = 440;
inline constexpr int kLogWindowMinHeight = 200;

class LogWindow : public QWidget, public ChatLogSink {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // TaskSpeedButton1..8's caption.
    virtual void setTaskButtonCaption(int button, const QString &caption) = 0;
    // The chat log's font, background and text colours.
    virtual void setLogLook(const QFont &font, const QColor &background, const QColor &text) = 0;
    // The room-editor and administration icons out of view until the server empowers them.
    virtual void hideStaffIcons() = 0;
    // The end of start-up: the size the settings file gave (LogWindowWidth, LogWindowHeight),
    // within the minimum size. From then on the window keeps those settings at its size.
    virtual void restoreSavedSize() = 0;
};

} // namespace qo::shell::ui
