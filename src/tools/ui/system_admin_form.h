// SPDX-License-Identifier: GPL-3.0-or-later
// SystemAdminForm, "System Administration": the server administrators' window. Six panels, one in
// view (a stack): the settings (this file), the staff and the moderated users, the media, the log
// and the log manager. The window keeps no server data of its own: the settings panel is a view of
// the server settings model that the settings lines fill, the lists are what the server sent last,
// and every right is the server's; the window only sends lines.
#pragma once

#include "connection/staff_tags.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace qo {
class Prompts;
}

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools {
class AdminWindowActions;
}

namespace qo::tools::ui {

class ModUsersPanel;
class ServerFilesPanel;
class StaffPanel;

struct SystemAdminFormParts {
    connection::ClientContext &ctx;
    connection::ServerSettingsModel &settings; // the settings panel's one copy
    Prompts &prompts;
    AdminWindowActions &actions;
    QString modUsersPath; // AppDir's modusers.dat
};

class SystemAdminForm : public QWidget {
    Q_OBJECT
public:
    enum class Panel { Settings, Staff, ModUsers, Media, Log, LogManager };

    explicit SystemAdminForm(SystemAdminFormParts parts, QWidget *parent = nullptr);
    ~SystemAdminForm() override;

    void showPanel(Panel panel);
    Panel shownPanel() const;

    // The settings model was written: the controls show it again.
    void settingsChanged();
    // A new connection: the settings, the staff grid, the lists and the log emptied, the moderated
    // users off until that server's list arrives, the window closed.
    void resetForConnect();
    // UpdateModUsers: the server's moderated users were written to the file.
    void updateModUsers();

    // The panel buttons' actions.
    void refreshSettings(); // SettingsRefresh
    void saveSettings();    // SSaveConfigSpeedButton
    void pinProp();         // SRPinPropSpeedButton
    void loadDirFile(bool picture); // LoadDirImage / LoadDirDesc
    void openHelp();        // AdminWindowHelp

    StaffPanel *staffPanel() const { return m_staff; }
    ModUsersPanel *modUsersPanel() const { return m_modUsers; }
    ServerFilesPanel *filesPanel() const { return m_files; }

    // The tutorial page AdminWindowHelp opens.
    static QString helpAddress();

private:
    QWidget *buildSettingsPanel();
    QLineEdit *edit(const char *name, QByteArray connection::ServerSettingsModel::*field);
    QCheckBox *box(const char *name, const QString &caption, bool connection::ServerSettingsModel::*field);
    void chat(QByteArrayView text);
    // The connection the window started an action on is still the current one.
    bool sameConnection(std::uint32_t generation) const;

    SystemAdminFormParts m_parts;
    QStackedWidget *m_stack = nullptr;
    StaffPanel *m_staff = nullptr;
    ModUsersPanel *m_modUsers = nullptr;
    ServerFilesPanel *m_files = nullptr;
    // The settings controls, in the order refresh fills them.
    struct TextBinding {
        QLineEdit *edit;
        QByteArray connection::ServerSettingsModel::*field;
    };
    struct BoxBinding {
        QCheckBox *box;
        bool connection::ServerSettingsModel::*field;
    };
    QList<TextBinding> m_texts;
    QList<BoxBinding> m_boxes;
    std::array<QLineEdit *, 6> m_roleLevels{}, m_roleHandles{};
};

} // namespace qo::tools::ui
