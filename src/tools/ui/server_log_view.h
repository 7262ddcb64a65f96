// SPDX-License-Identifier: GPL-3.0-or-later
// ServerLog: the read-only view of the last server log fetched. The lines are kept as received
// (Windows-1252 bytes) for Save; the view takes the lines that arrived during one event-loop turn
// in one append, so a long log costs one repaint per turn, not one per line.
#pragma once

#include "shell/ui/line_view.h"

#include <QList>
#include <QPlainTextEdit>

namespace qo::tools::ui {

class ServerLogView : public QPlainTextEdit, public shell::ui::LineView {
    Q_OBJECT
public:
    explicit ServerLogView(QWidget *parent = nullptr);

    // The seven lines shown before any fetch.
    static QList<QByteArray> placeholderLines();

    void clearLines() override;
    void addLine(const QByteArray &line) override;
    const QList<QByteArray> &lines() const { return m_lines; }
    // The lines not shown yet are shown now.
    void flush();

private:
    QList<QByteArray> m_lines;
    qsizetype m_shown = 0; // m_lines[0..m_shown) are in the view
    bool m_flushQueued = false;
};

} // namespace qo::tools::ui
