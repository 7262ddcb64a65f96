// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window SetupForm ("Settings and Utilities"): its widgets are built from the settings
// table, named after their controls and bound both ways to the live settings store, so the store
// is the only copy. Handlers act on user changes only, never while the settings are loaded.
#pragma once

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "shell/startup_logs.h"
#include "shell/chat_log_writer.h"
#include "shell/ui/setup_window.h"
#include "tools/profile_record.h"
#include "tools/settings_panels_host.h"

#include <QHash>

#include <array>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class QAbstractItemModel;

namespace qo::room {
class BuddyRows;
}

namespace qo::tools::ui {

class BuddiesTable;
class FriendsPanel;
class MacrosPanel;
class ProfilePanel;
class TtsPanel;

class SetupForm : public shell::ui::SetupWindow {
    Q_OBJECT
public:
    // At creation "profile.dat" is created or read, "friends.dat" and "QoBuddies.dat" are read
    // (all in the current folder, AppDir).
    SetupForm(SettingsStore &store, shell::StartupLog &log, const QByteArray &hardwareId, SettingsPanelsHost &host,
              QWidget *parent = nullptr);
    ~SetupForm() override;

    // AddShortcutClick: the uninstall entry and the desktop icon. RegisterQoProtocolClick: the
    // uninstall entry, the qoc:// handler and the uninstaller copy. Failures go to the start-up
    // log and the chat log.
    void addShortcut() override;
    void registerProtocol();
    QString programPath;     // the client's own program
    ChatLog *chat = nullptr; // the chat log, once the client runs
    bool saveTtsAliases(QString *error) override;      // TTSSave: "TTSAliases.txt"
    bool saveBuddiesSettings(QString *error) override; // SaveBuddiesSettings: "QoBuddies.dat"

    // What the other windows read of the panels: the profile record in memory (Profile), the
    // friends grid, the speech aliases and the buddies grid.
    const ProfileRecord &profile() const;
    QList<shell::FriendColour> friendColours() const;
    QByteArray spokenName(const QByteArray &name) const;
    room::BuddyRows &buddies();
    // The same rows as an item model, for the buddies window's view of them.
    QAbstractItemModel *buddiesModel() const;
    QByteArrayList buddyIds() const; // the non-empty user IDs of the grid
    ProfilePanel &profilePanel() { return *m_profile; }
    FriendsPanel &friendsPanel() { return *m_friends; }
    TtsPanel &ttsPanel() { return *m_tts; }
    MacrosPanel &macrosPanel() { return *m_macros; }
    void setPasswordLocked(bool locked) override;
    bool passwordLocked() const { return m_passwordLocked; }
    QLineEdit *sampleChatLine() const override;

    // Paging: one panel at left 0, the others at -900; one preferences page at 2, the others -1900.
    void showPanel(const char *panel);
    // Clicks a panel button (SetupEditProfileButton, TextMacrosSpeedButton, FriendsSpeedButton...)
    // as other windows' menus do, so the panel's own opening work runs.
    void pressPanelButton(const char *button);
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
    SettingsPanelsHost &m_host;
    ProfilePanel *m_profile = nullptr; // the panels are children of their panel widgets
    FriendsPanel *m_friends = nullptr;
    TtsPanel *m_tts = nullptr;
    MacrosPanel *m_macros = nullptr;
    BuddiesTable *m_buddies = nullptr;
};

} // namespace qo::tools::ui
