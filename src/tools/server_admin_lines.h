// SPDX-License-Identifier: GPL-3.0-or-later
// The lines the server administration window sends, built whole before the first is written: the
// 19 settings lines, the staff list and the moderated users. A list with a field the line writer
// would refuse (a CR or LF), or a staff field wider than its column, is refused as a whole with a
// text that names the field, so the server never receives half a list.
#pragma once

#include "connection/mod_user_record.h"
#include "connection/staff_tags.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace qo::tools {

// One line to send: tag + payload; `failure` is the chat-log line when it cannot be sent (empty:
// none of its own).
struct OutLine {
    QByteArray tag, payload, failure;
};

// The lines of a list, or why none may be sent.
struct OutLines {
    QList<OutLine> lines;
    QByteArray refusal; // empty when the lines may go
};

// FilterServerName on Windows-1252 bytes: every byte outside 32..126 and each of "[", "\", "]", "|"
// becomes "_".
QByteArray filterServerName(QByteArrayView name);

// The settings save, in the server's order, "[SAVE SETUP]" last.
inline constexpr int kSettingsSaveLines = 19;
inline constexpr char kSettingsSaveFailure[] = "Can not save settings";
OutLines settingsSaveLines(const connection::ServerSettingsModel &s);

// One row of the staff grid.
struct StaffRow {
    QByteArray name, password, level, notes;
};
// The widths the server reads the staff line by. "[ADD STAFF ]" brings back 16 characters of a
// password, so a longer one would be lost; the line still pads the password to 17.
inline constexpr int kStaffPasswordColumn = 17, kStaffPasswordMax = 16, kStaffNameColumn = 36, kStaffLevelColumn = 6;
// The password padded to 17, the name to 36, the level to 6, then the notes and one blank.
QByteArray staffLine(const StaffRow &row);
// "[MAKE STAFF]" for row 0, "[ADDTOSTAFF]" for the others, then "[SAVE STAFF]" + the last row's
// line; refused for no rows or a field over its width.
OutLines staffSaveLines(const QList<StaffRow> &rows);

// The 13 flags in the order the server reads them (not the record's).
inline constexpr char kModUserSendOrder[] = "BIJGPESRAMNWU";
// Flags, room + ",", the length-coded name, "[" Hash1 "|" Hash2 "|" UserID "]", the notes; an empty
// hash, ID or note goes as one blank.
QByteArray modUserLine(const connection::ModUserRec &rec);
// "[MAKEMUSERS]", "[ADD2MUSERS]" per further record, then "[SAVEMUSERS]".
OutLines modUsersSaveLines(const QList<connection::ModUserRec> &records);

} // namespace qo::tools
