// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: the chat log LogRichEdit, the task and menu buttons and the staff tool bands.
// The plain stand-in the window creation makes when the client hands it no log window of its
// own (headless window tests): its chat-log writer is the least the start needs.
#pragma once

#include "common/chat_log.h"

#include <QWidget>
#include <array>
#include <atomic>

class QTextBrowser;
class QToolButton;

namespace qo::shell::ui {

class LogForm : public QWidget, public ChatLog {
    Q_OBJECT
public:
    explicit LogForm(QWidget *parent = nullptr);

    void addChatLine(QByteArrayView text) override;

    QTextBrowser *logRichEdit() const { return m_log; }
    QToolButton *taskButton(int n) const { return m_tasks.at(static_cast<std::size_t>(n - 1)); } // 1..8
    // While the flag is set (the close has begun), chat lines are dropped.
    void setShutdownFlag(const std::atomic<bool> *flag) { m_shuttingDown = flag; }

private:
    QTextBrowser *m_log;
    std::array<QToolButton *, 8> m_tasks{};
    const std::atomic<bool> *m_shuttingDown = nullptr;
};

} // namespace qo::shell::ui
