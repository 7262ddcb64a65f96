// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window SetupForm ("Settings and Utilities"): its widgets are built from the settings
// table, named after their controls and bound both ways to the live settings store, so the store
// is the only copy. Handlers act on user changes only, never while the settings are loaded.
#pragma once

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "shell/startup_logs.h"
#include "shell/ui/setup_window.h"

#include <QHash>

#include <array>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qo::tools::ui {

class SetupForm : public shell::ui::SetupWindow {
    Q_OBJECT
public:
    SetupForm(SettingsStore &store, shell::StartupLog &log, const QByteArray &hardwareId,
              QWidget *parent = nullptr);

    // AddShortcutClick: the desktop icon and the uninstall entry. RegisterQoProtocolClick: the
    // uninstall entry and the qoc:// handler. Failures go to the start-up log and the chat log.
    void addShortcut() override;
    void registerProtocol();
    QString programPath;     // the client's own program
    ChatLog *chat = nullptr; // the chat log, once the client runs
    bool saveTtsAliases(QString *) override { return true; }        // shell: writes nothing yet
    bool saveBuddiesSettings(QString *) override { return true; }   // shell: writes nothing yet
    void setPasswordLocked(bool locked) override;
    bool passwordLocked() const { return m_passwordLocked; }
    QLineEdit *sampleChatLine() const override;

    // Paging: one panel at left 0, the others at -900; one preferences page at 2, the others -1900.
    void showPanel(const char *panel);
    void showPage(const char *page);
    QByteArray currentPanel() const { return m_panel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildControl(const SettingDef &def, QWidget *page);
    QWidget *control(Setting setting) const; // its widget on the window, if it has one
    void refresh(Setting setting);
    void userChecked(Setting setting, bool on);
    void userSlider(Setting setting, int position);
    void stepIndex(Setting index, int delta);
    void chatPosition();
    QToolButton *button(const char *name, const QString &caption, QWidget *parent);

    SettingsStore &m_store;
    shell::StartupLog &m_startupLog;
    std::array<QWidget *, kSettingCount> m_controls{};
    QHash<QByteArray, QWidget *> m_panels;
    QHash<QByteArray, QWidget *> m_pages;
    QByteArray m_panel;
    QHBoxLayout *m_bar = nullptr;
    QLabel *m_customScheme = nullptr; // CustomColorSchemeLabel
    bool m_ttsLoaded = false;
    bool m_passwordLocked = false;
};

} // namespace qo::tools::ui
