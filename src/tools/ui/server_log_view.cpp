// SPDX-License-Identifier: GPL-3.0-or-later
// The server log view, appended once per event-loop turn.
#include "tools/ui/server_log_view.h"

#include "common/text_codec.h"

#include <QTimer>

namespace qo::tools::ui {

// Keeps the received log lines and copies them into the text widget in batches. addLine stores a
// line and queues at most one zero-delay flush; flush joins the lines from m_shown on and appends
// them as one block.
ServerLogView::ServerLogView(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ServerLog"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    for (const QByteArray &line : placeholderLines())
        addLine(line);
    flush();
}

QList<QByteArray> ServerLogView::placeholderLines()
{
    return {"Click:",
            "[Srvr Log]  to load the Server Log from the server.",
            "[Error Log] to load the Server Error Log from the server.",
            "  [Dir Log]  to load the Server Directory Log from the server.",
            "   [Save]    to save the log contents to your computer.",
            "[New Log] to start a new set of logs on the server.",
            " [Log Mgr]  to open the log manager to view or delete older logs."};
}

void ServerLogView::clearLines()
{
    // Setting m_shown back to 0 together with the list keeps a flush that is still queued
    // harmless: it shows the lines added since, or returns when there are none.
    m_lines.clear();
    m_shown = 0;
    clear();
}

void ServerLogView::addLine(const QByteArray &line)
{
    m_lines.append(line);
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, [this] { flush(); });
}

void ServerLogView::flush()
{
    m_flushQueued = false;
    if (m_shown >= m_lines.size())
        return;
    QString text;
    for (qsizetype i = m_shown; i < m_lines.size(); ++i) {
        // No break before the first new line, since appendPlainText starts a new paragraph itself.
        if (i > m_shown)
            text += QLatin1Char('\n');
        text += text::fromWire(m_lines[i]);
    }
    m_shown = m_lines.size();
    appendPlainText(text);
}

} // namespace qo::tools::ui
