// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's outgoing lists.
#include "tools/server_admin_lines.h"

#include "connection/field_length.h"

#include <cstring>

namespace qo::tools {

namespace {

using connection::ModUserRec;
using connection::Role;
using connection::ServerSettingsModel;

// Builds the lines of three server lists, the settings, the staff and the moderated users, and
// sends nothing itself. Each save function returns either the lines in sending order or a refusal
// text, so a caller has to look at the refusal first. Settings and staff are checked completely
// before a line is made. Moderated users are checked record by record, and a refusal drops the
// lines made so far.
bool breaksLine(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// Never cuts: text as wide as the column or wider comes back whole and would push the later
// columns to the right. staffSaveLines therefore checks the widths first.
QByteArray padded(const QByteArray &text, int width)
{
    return text.size() >= width ? text : text + QByteArray(width - text.size(), ' ');
}

QByteArray blankIfEmpty(const QByteArray &text)
{
    return text.isEmpty() ? QByteArray(" ") : text;
}

// A named field of a list, checked before any line is built.
struct Field {
    const char *name;
    // A reference, so a Field is good only while the string lives, as it does in the lists written
    // at the calls.
    const QByteArray &text;
};

// Gives the first broken field in list order. An empty result means that none is broken, so a
// field's name must not be empty.
QByteArray firstBrokenField(std::initializer_list<Field> fields)
{
    for (const Field &f : fields)
        if (breaksLine(f.text))
            return f.name;
    return {};
}

} // namespace

// Replaces byte for byte, so the length stays the same: "My [Chat]" becomes "My _Chat_".
QByteArray filterServerName(QByteArrayView name)
{
    QByteArray out(name.data(), name.size());
    for (char &c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 126 || c == '[' || c == '\\' || c == ']' || c == '|')
            c = '_';
    }
    return out;
}

OutLines settingsSaveLines(const ServerSettingsModel &s)
{
    // One index picks the tag here, the name in kRoleNames and the entry in s.roles. All three
    // must keep the same order, and s.roles must not hold more than these six, or the arrays would
    // be read past their end.
    static constexpr const char *kRoleTags[] = {"[SET OWNER ]", "[SET ADMIN ]", "[SET AUTHOR]",
                                                "[SET MODRTR]", "[SET HOST  ]", "[SET MEMBER]"};
    static constexpr const char *kRoleNames[] = {"Soverign:", "Chamberlain:", "Carpenter:",
                                                 "Knight:", "Squire:", "Citizen:"};
    OutLines out;
    // The chat name needs no check: its filter turns every control character into "_".
    if (QByteArray broken = firstBrokenField({{"Address:", s.sDomainEdit},
                                              {"Server Port:", s.sPortEdit},
                                              {"M Server Port:", s.sMediaPortEdit},
                                              {"Base URL", s.srBaseUrl},
                                              {"Dir Serv 1:", s.dirServerEdit1},
                                              {"Dir Serv 2:", s.dirServerEdit2},
                                              {"Dir Serv 3:", s.dirServerEdit3},
                                              {"PictureURL", s.picUrlEdit},
                                              {"Desc URL", s.descUrlEdit},
                                              {"Pin Prop:", s.srPinProp}});
        !broken.isEmpty()) {
        out.refusal = "Settings not saved: " + broken + " holds a line break.";
        return out;
    }
    for (std::size_t r = 0; r < s.roles.size(); ++r) {
        if (breaksLine(s.roles[r].secLevel) || breaksLine(s.roles[r].handle)) {
            out.refusal = "Settings not saved: " + QByteArray(kRoleNames[r]) + " holds a line break.";
            return out;
        }
    }
    auto yn = [](bool on) { return QByteArray(on ? "Y" : "N"); };
    auto onOff = [](bool on) { return QByteArray(on ? "ON" : "OFF"); };
    auto line = [&out](const char *tag, const QByteArray &payload) {
        out.lines.append({QByteArray(tag), payload, QByteArray(kSettingsSaveFailure)});
    };
    // The flag stands directly before the text with no separator: a private server named Lobby
    // goes as "YLobby".
    line("[SERVERNAME]", yn(s.srPrivateServerCheckBox) + filterServerName(s.chatNameEdit));
    // The address is bracketed and the ports follow: "[host]9000,9001".
    line("[SETQOPORTS]", "[" + s.sDomainEdit + "]" + s.sPortEdit + "," + s.sMediaPortEdit);
    line("[ADIRSERVER]", yn(s.actAsADirServer));
    line("[BASE URL  ]", s.srBaseUrl);
    line("[SET UPAGES]", onOff(s.srArrivalPageCheckBox));
    line("[SETULPAGES]", onOff(s.exitPages));
    line("[DIR SERVER]", yn(s.logDirUpdates) + s.dirServerEdit1);
    line("[DIRSERVER2]", s.dirServerEdit2);
    line("[DIRSERVER3]", s.dirServerEdit3);
    line("[DIRPIC URL]", yn(s.adultServer) + s.picUrlEdit);
    line("[DIRDESCURL]", yn(s.autoDetectIpCheckBox) + s.descUrlEdit);
    line("[SERVER PIN]", s.srPinProp);
    // Twelve lines come before the roles; with six roles and the closing line that makes the 19 of
    // kSettingsSaveLines.
    for (std::size_t r = 0; r < s.roles.size(); ++r)
        line(kRoleTags[r], "[" + s.roles[r].secLevel + "]" + s.roles[r].handle);
    line("[SAVE SETUP]", {});
    return out;
}

// With each field within its width, the name starts at offset 17, the level at 53 (17 + 36) and
// the notes at 59 (53 + 6).
QByteArray staffLine(const StaffRow &row)
{
    return padded(row.password, kStaffPasswordColumn) + padded(row.name, kStaffNameColumn) +
           padded(row.level, kStaffLevelColumn) + row.notes + " ";
}

OutLines staffSaveLines(const QList<StaffRow> &rows)
{
    OutLines out;
    if (rows.isEmpty()) {
        out.refusal = "Staff list not saved: the list is empty.";
        return out;
    }
    // A pass of its own, so that a bad last row is found before any line exists. The first bad row
    // ends it, and the text counts rows from 1.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StaffRow &r = rows[i];
        const QByteArray which = "Staff list not saved: row " + QByteArray::number(i + 1);
        if (QByteArray broken = firstBrokenField(
                {{"name", r.name}, {"password", r.password}, {"level", r.level}, {"note", r.notes}});
            !broken.isEmpty())
            out.refusal = which + ": the " + broken + " holds a line break.";
        else if (r.password.size() > kStaffPasswordMax)
            out.refusal = which + ": the password is longer than 16 characters.";
        else if (r.name.size() > kStaffNameColumn)
            out.refusal = which + ": the name is longer than 36 characters.";
        else if (r.level.size() > kStaffLevelColumn)
            out.refusal = which + ": the level is longer than 6 characters.";
        if (!out.refusal.isEmpty())
            return out;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i == 0)
            out.lines.append({"[MAKE STAFF]", staffLine(rows[i]), "Error creating server staff list."});
        else
            out.lines.append({"[ADDTOSTAFF]", staffLine(rows[i]), "Error adding to server staff list."});
    }
    // The last row goes out a second time here, so three rows make four lines and a single row
    // makes two with the same payload. last() needs a row, which the empty check at the top
    // ensures.
    out.lines.append({"[SAVE STAFF]", staffLine(rows.last()), "Error saving server staff list."});
    return out;
}

QByteArray modUserLine(const ModUserRec &rec)
{
    QByteArray line;
    // The view leaves out the terminating null, which a loop over the array itself would take as a
    // 14th letter.
    for (const char letter : std::string_view(kModUserSendOrder)) {
        // The record keeps its flags in another order, so the letter's place in
        // kModUserFlagLetters is the index into rec.flags. Each letter of kModUserSendOrder must
        // occur there: strchr gives null for a missing one, and the index would be meaningless.
        const char *at = std::strchr(connection::kModUserFlagLetters, letter);
        const auto i = static_cast<std::size_t>(at - connection::kModUserFlagLetters);
        // A clear flag still takes its place as "0": with only B and G set the flags read
        // "B00G000000000".
        line.append(rec.flags[i] ? letter : '0');
    }
    // A name is at most 50 bytes in the record, always within the length code's 100.
    line += rec.room + "," + connection::encodeFieldLength(rec.name).value_or('0') + rec.name;
    // With both hashes and the ID empty this part is "[ | | ]", so no field between the separators
    // has zero length.
    line += "[" + blankIfEmpty(rec.hash1) + "|" + blankIfEmpty(rec.hash2) + "|" + blankIfEmpty(rec.userId) + "]";
    line += blankIfEmpty(rec.notes);
    return line;
}

OutLines modUsersSaveLines(const QList<ModUserRec> &records)
{
    OutLines out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ModUserRec &r = records[i];
        if (QByteArray broken = firstBrokenField({{"Name:", r.name}, {"ID", r.userId}, {"Hash 1", r.hash1},
                                                  {"Hash 2", r.hash2}, {"Room:", r.room}, {"Note:", r.notes}});
            !broken.isEmpty()) {
            out.refusal = "Mod users not saved: record " + QByteArray::number(i + 1) + ": " + broken +
                          " holds a line break.";
            // Earlier records have already added their lines; they must go, so that a refusal
            // never comes with part of a list.
            out.lines.clear();
            return out;
        }
        if (i == 0)
            out.lines.append({"[MAKEMUSERS]", modUserLine(r), "Error creating server modusers list."});
        else
            out.lines.append({"[ADD2MUSERS]", modUserLine(r), "Error adding to server modusers list."});
    }
    // Added even when there are no records: an empty list is then this line alone, where an empty
    // staff list is refused. It has no failure text of its own.
    out.lines.append({"[SAVEMUSERS]", {}, {}});
    return out;
}

} // namespace qo::tools
