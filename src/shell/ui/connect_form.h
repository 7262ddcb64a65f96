// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's controls: the edits of the connection in use, the favourites grid with its
// buttons, and the stored directory and start-up controls. Each is reached by its own accessor;
// the object names stay for the caption file, scripts and the settings file.
#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace qo::shell::ui {

class ConnectForm : public QWidget {
    Q_OBJECT
public:
    explicit ConnectForm(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; } // masked
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *mediaPortEdit() const { return m_mediaPort; }
    QLineEdit *chatNameEdit() const { return m_chatName; }
    QLineEdit *startupServer() const { return m_startupServer; }

    QCheckBox *trustedServer() const { return m_trusted; } // "Web Spots"
    QCheckBox *autoConnect() const { return m_autoConnect; }
    QCheckBox *listGeneral() const { return m_listGeneral; }
    QCheckBox *listAdult() const { return m_listAdult; }
    QCheckBox *zeroUsers() const { return m_zeroUsers; }
    QCheckBox *showServer(int n) const; // ShowServer1..3; nullptr for any other number

    QToolButton *connectButton() const { return m_connect; }
    QToolButton *signOffButton() const { return m_signOff; }
    QToolButton *refreshDirectory() const { return m_refresh; }

    // Column 0 the chat name, column 1 (hidden) the record number.
    QTableWidget *favouritesGrid() const { return m_favourites; }
    QToolButton *favouritesNew() const { return m_new; }
    QToolButton *favouritesSave() const { return m_save; }
    QToolButton *favouritesDelete() const { return m_delete; }

    // The server directory: the found list (7 columns, no header; it stands at Left -900 inside
    // its panel while a load runs), the find edit, the sorting column titles, the picture, the
    // plain-text description and the status line.
    QTableWidget *foundServers() const { return m_found; }
    QLineEdit *directoryFind() const { return m_find; }
    QLabel *chatsLabel() const { return m_chats; }
    QLabel *usersLabel() const { return m_users; }
    QLabel *minutesLabel() const { return m_minutes; } // Label9
    QLabel *serverImage() const { return m_image; }
    QPlainTextEdit *description() const { return m_description; }
    QLabel *dirStatus() const { return m_status; }

private:
    QLineEdit *m_name, *m_password, *m_server, *m_port, *m_mediaPort, *m_chatName, *m_startupServer;
    QCheckBox *m_trusted, *m_autoConnect, *m_listGeneral, *m_listAdult, *m_zeroUsers;
    std::array<QCheckBox *, 3> m_showServers{};
    QToolButton *m_connect, *m_signOff, *m_refresh;
    QTableWidget *m_favourites;
    QToolButton *m_new, *m_save, *m_delete;
    QTableWidget *m_found;
    QLineEdit *m_find;
    QLabel *m_chats, *m_users, *m_minutes, *m_image, *m_status;
    QPlainTextEdit *m_description;
};

} // namespace qo::shell::ui
