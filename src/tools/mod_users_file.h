// SPDX-License-Identifier: GPL-3.0-or-later
// The moderated-users panel's file: modusers.dat, a plain sequence of 677-byte records, and the
// panel's place in it (ModUserIndex, ModUserLast; 32-bit). Each step reads the file and writes it
// back whole through a temporary name, so a failed step leaves both the file and the place as
// they were and reports the platform's message.
#pragma once

#include "connection/mod_user_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace qo::tools {

class ModUsersFile {
public:
    explicit ModUsersFile(QString path);

    const QString &path() const { return m_path; }
    int index() const { return m_index; }
    int last() const { return m_last; }
    // False before the first list arrived, after a server change and after the only record was
    // deleted: no record is shown, navigation, Delete and Save are off until New or a refresh.
    bool hasRecord() const { return m_last >= 0; }

    // The whole records of the file; a size that is no multiple of 677 sets `warning`.
    std::optional<QList<connection::ModUserRec>> readAll(QString *error, QString *warning = nullptr) const;

    // UpdateModUsers: record 0 of the file, or a new file of one cleared record named "nan".
    std::optional<connection::ModUserRec> reload(QString *error, QString *warning = nullptr);
    // The navigation: `shown` (the panel) is stored at the current index first; the record now
    // shown is returned.
    enum class Move { First, Prior, Next, Last };
    std::optional<connection::ModUserRec> move(Move to, const connection::ModUserRec &shown, QString *error);
    // New: the panel stored, a cleared record appended and shown. Without a file (none arrived or
    // the only record was deleted) the cleared record starts a new file as record 0.
    std::optional<connection::ModUserRec> append(const connection::ModUserRec &shown, QString *error);
    // Delete: later records move down; the new last record is shown. The only record deletes the
    // file and shows a cleared record.
    std::optional<connection::ModUserRec> removeCurrent(QString *error);
    // Save's first step: the panel stored; then every record of the file.
    std::optional<QList<connection::ModUserRec>> storeAndReadAll(const connection::ModUserRec &shown, QString *error);
    // A server change: the place forgotten until that server's list arrives; the file stays.
    void forget();

    static connection::ModUserRec cleared(); // ClearModUserRecord

private:
    connection::ModUserRec emptied(); // no record left: the place before the first, a cleared record
    bool write(const QList<connection::ModUserRec> &records, QString *error) const;
    std::optional<QList<connection::ModUserRec>> stored(const connection::ModUserRec &shown, QString *error) const;

    QString m_path;
    qint32 m_index = 0;
    qint32 m_last = -1;
};

} // namespace qo::tools
