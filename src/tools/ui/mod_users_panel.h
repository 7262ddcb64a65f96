// SPDX-License-Identifier: GPL-3.0-or-later
// The moderated-users panel of the administration window: one record of modusers.dat in its edits
// and 13 boxes, the navigation, New, Delete, the list's refresh ("[LISTMUSERS]") and its save.
// Everything but REFRESH stays off until the server's list has arrived (UpdateModUsers), and again
// after a server change, so one server's list is never saved onto another.
#pragma once

#include "tools/mod_users_file.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools::ui {

class ModUsersPanel : public QWidget {
    Q_OBJECT
public:
    ModUsersPanel(connection::ClientContext &ctx, QString path, QWidget *parent = nullptr);

    void update(); // UpdateModUsers
    void disableUntilList();
    void refresh(); // SRMURefreshSpeedButton
    void move(ModUsersFile::Move to);
    void addRecord();    // SMNewSpeedButton
    void deleteRecord(); // SMDeleteSpeedButton
    void save();         // SpeedButton2

    const ModUsersFile &file() const { return m_file; }
    connection::ModUserRec shownRecord() const; // FormToModUser

private:
    void showRecord(const connection::ModUserRec &rec); // ModUserToForm
    void setControlsEnabled(bool on);
    void chatError(const QString &error);

    connection::ClientContext &m_ctx;
    ModUsersFile m_file;
    QLineEdit *m_name = nullptr, *m_id = nullptr, *m_hash1 = nullptr, *m_hash2 = nullptr, *m_room = nullptr,
              *m_notes = nullptr;
    std::array<QCheckBox *, connection::kModUserFlags> m_flags{}; // in record order
    QToolButton *m_refresh = nullptr;
    QList<QWidget *> m_controls; // every control but REFRESH
    QList<QToolButton *> m_recordButtons; // navigation, Delete and Save: off without a record
};

} // namespace qo::tools::ui
