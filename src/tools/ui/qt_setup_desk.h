// SPDX-License-Identifier: GPL-3.0-or-later
// The setup windows' desktop: the primary screen, QMessageBox, QDesktopServices, QProcess,
// QFile::moveToTrash and single-shot timers owned by the window.
#pragma once

#include "tools/setup_desk.h"

class QWidget;

namespace qo::tools::ui {

class QtSetupDesk : public SetupDesk {
public:
    // `window`: the parent of the boxes; none gives boxes of their own.
    explicit QtSetupDesk(QWidget *window = nullptr) : m_window(window) {}

    QSize screenSize() const override;
    BoxAnswer ask(BoxStyle style, BoxButtons buttons, const QString &text) override;
    void open(const QUrl &url) override;
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               const QString &qoHome) override;
    bool moveToTrash(const QString &path, QString *error) override;
    void after(int ms, std::function<void()> then) override;
    void endProcess() override;

private:
    QWidget *m_window;
};

} // namespace qo::tools::ui
