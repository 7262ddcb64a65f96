// SPDX-License-Identifier: GPL-3.0-or-later
// TModUserRec, one moderated user of modusers.dat (a plain sequence of records, no header), and
// the reading of one "[ADD MUSERS]" line into it.
//
// 677 bytes, packed; string[n] is a length byte and n bytes:
//   0    Name     string[50]      51   UserID   string[50]
//   102  Hash1    string[50]      153  Hash2    string[50]
//   204  Room     string[5]
//   210  13 flags string[1] each, "T" or "F", letters B I J G P U W S R A M N E in that order
//   236  five spare flags string[1]   246, 257  two spare string[10]
//   268, 319, 370  three spare string[50]
//   421  Notes    string[255]
// The spare fields hold "F" and are never read.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>

namespace qo::connection {

inline constexpr qsizetype kModUserRecSize = 677;
inline constexpr int kModUserFlags = 13;
// The flag letters in record order.
inline constexpr char kModUserFlagLetters[] = "BIJGPUWSRAMNE";

struct ModUserRec {
    QByteArray name, userId, hash1, hash2, room, notes;
    std::array<bool, kModUserFlags> flags{};

    QByteArray toBytes() const; // 677 bytes
    static ModUserRec fromBytes(QByteArrayView bytes); // the first 677 bytes; shorter reads as zero
};

// One "[ADD MUSERS]" payload, read in sequence: flags by letter among the first 13 characters; the
// room from character 14 to the first "," after it; the length-coded name after that "," (the
// length bounded by what is left); the text between the next "[" and the "]" after it ("||" read
// as " | | ") split at its first two "|" into Hash1, Hash2 and UserID; the notes after that "]",
// one blank when empty. Missing parts read as empty.
ModUserRec parseModUserLine(QByteArrayView payload);

// modusers.dat whole, written through a temporary name.
bool writeModUsersFile(const QString &path, const QList<ModUserRec> &records, QString *error);

} // namespace qo::connection
