// SPDX-License-Identifier: GPL-3.0-or-later
// The installer window of the setup start mode: the chat name, the folder, the options, the
// licence and the two buttons, over the headless installer steps.
#pragma once

#include "platform/desktop_entry.h"
#include "tools/installer.h"
#include "tools/setup_desk.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qo::tools::ui {

class InstallForm : public QWidget {
    Q_OBJECT
public:
    // `programFile`: the running program, which the installation copies.
    InstallForm(SetupDesk &desk, platform::ProcessRunner &runner, const QString &programFile,
                QWidget *parent = nullptr);

    // The start checks refused this computer: the log is shown and the process ends.
    bool refused() const { return m_refused; }
    InstallOptions options() const;

    // The buttons' handlers, also for tests.
    void selectFolder();
    bool installClicked();
    void doNotInstall();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *check(const char *name, const QString &caption);

    SetupDesk &m_desk;
    Installer m_installer;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_location = nullptr;
    QCheckBox *m_desktopIcon = nullptr;
    QCheckBox *m_defaultAvs = nullptr;
    QCheckBox *m_register = nullptr;
    QCheckBox *m_sounds = nullptr;
    QCheckBox *m_launch = nullptr;
    QCheckBox *m_tutorial = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_refuse = nullptr;
    bool m_refused = false;
    bool m_prefilled = false;
};

} // namespace qo::tools::ui
