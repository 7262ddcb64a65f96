// SPDX-License-Identifier: GPL-3.0-or-later
// Moderated-user record: byte layout and the "[ADD MUSERS]" reading.
#include "connection/mod_user_record.h"

#include "common/atomic_file.h"
#include "common/record_bytes.h"
#include "connection/field_length.h"

namespace qo::connection {

namespace {

// Converts moderated users between the server's add line, the ModUserRec in memory and a
// fixed-size byte record. parseModUserLine fills a record from a line, toBytes and fromBytes write
// and read it at the offsets below, and writeModUsersFile joins the records into one file. A
// string takes its maximum length plus one byte, so a 50-character name at 0 puts the next field
// at 51. Moving an offset would make existing files unreadable.
constexpr std::size_t kName = 0, kUserId = 51, kHash1 = 102, kHash2 = 153, kRoom = 204, kFlags = 210,
                      kSpareFlags = 236, kSpare10 = 246, kSpare50 = 268, kNotes = 421;

} // namespace

QByteArray ModUserRec::toBytes() const
{
    // Zero-filled, so bytes that no field sets have a fixed value.
    QByteArray b(kModUserRecSize, '\0');
    char *p = b.data();
    rec::setShortString(p, kName, 50, name);
    rec::setShortString(p, kUserId, 50, userId);
    rec::setShortString(p, kHash1, 50, hash1);
    rec::setShortString(p, kHash2, 50, hash2);
    rec::setShortString(p, kRoom, 5, room);
    // A flag is a one-character string of two bytes, so flag 3 lies at 210 + 6 = 216.
    for (int i = 0; i < kModUserFlags; ++i)
        rec::setShortString(p, kFlags + 2 * i, 1, flags[static_cast<std::size_t>(i)] ? "T" : "F");
    // The spare slots are written as "F" and not read by fromBytes, so other values in them do not
    // survive a rewrite.
    for (int i = 0; i < 5; ++i)
        rec::setShortString(p, kSpareFlags + 2 * i, 1, "F");
    for (int i = 0; i < 2; ++i)
        rec::setShortString(p, kSpare10 + 11 * i, 10, "F");
    // Three slots of 51 bytes, at 268, 319 and 370, end exactly at the notes, 421.
    for (int i = 0; i < 3; ++i)
        rec::setShortString(p, kSpare50 + 51 * i, 50, "F");
    rec::setShortString(p, kNotes, 255, notes);
    return b;
}

ModUserRec ModUserRec::fromBytes(QByteArrayView bytes)
{
    // Short input is padded with zeros and long input cut, so the reads below stay inside the
    // buffer.
    QByteArray b(kModUserRecSize, '\0');
    std::copy_n(bytes.data(), std::min(bytes.size(), kModUserRecSize), b.data());
    const char *p = b.constData();
    ModUserRec r;
    r.name = rec::shortString(p, kName, 50);
    r.userId = rec::shortString(p, kUserId, 50);
    r.hash1 = rec::shortString(p, kHash1, 50);
    r.hash2 = rec::shortString(p, kHash2, 50);
    r.room = rec::shortString(p, kRoom, 5);
    for (int i = 0; i < kModUserFlags; ++i)
        r.flags[static_cast<std::size_t>(i)] = rec::shortString(p, kFlags + 2 * i, 1) == "T";
    r.notes = rec::shortString(p, kNotes, 255);
    return r;
}

ModUserRec parseModUserLine(QByteArrayView payload)
{
    ModUserRec r;
    const QByteArrayView head = payload.first(std::min<qsizetype>(payload.size(), kModUserFlags));
    // A flag is set if its letter occurs anywhere in the head; its position there does not matter.
    for (int i = 0; i < kModUserFlags; ++i)
        r.flags[static_cast<std::size_t>(i)] = head.contains(kModUserFlagLetters[i]);

    QByteArrayView rest = payload.size() > kModUserFlags ? payload.sliced(kModUserFlags) : QByteArrayView();
    const qsizetype comma = rest.indexOf(',');
    // Without a comma the rest is just the room; name and ids stay empty.
    if (comma < 0) {
        r.room = rest.first(std::min<qsizetype>(rest.size(), 5)).toByteArray();
        r.notes = " ";
        return r;
    }
    r.room = rest.first(std::min<qsizetype>(comma, 5)).toByteArray();
    rest = rest.sliced(comma + 1);
    const CodedField name = splitLengthCodedField(rest);
    r.name = name.field.first(std::min<qsizetype>(name.field.size(), 50)).toByteArray();
    rest = name.rest;

    // The search starts after the name, so brackets inside the name are not taken for the id
    // block.
    const qsizetype open = rest.indexOf('[');
    const qsizetype close = open < 0 ? -1 : rest.indexOf(']', open + 1);
    if (close >= 0) {
        QByteArray ids = rest.sliced(open + 1, close - open - 1).toByteArray();
        // Gives all three ids a single space instead of leaving them empty.
        if (ids == "||")
            ids = " | | ";
        // The ids come as hash1|hash2|userId: in "A1|B2|77" the bars are at 2 and 5, giving "A1",
        // "B2" and "77". Further bars stay in userId.
        const qsizetype bar1 = ids.indexOf('|');
        const qsizetype bar2 = bar1 < 0 ? -1 : ids.indexOf('|', bar1 + 1);
        auto cut50 = [](QByteArrayView v) { return v.first(std::min<qsizetype>(v.size(), 50)).toByteArray(); };
        if (bar1 < 0) {
            r.hash1 = cut50(ids);
        } else {
            r.hash1 = cut50(QByteArrayView(ids).first(bar1));
            if (bar2 < 0) {
                r.hash2 = cut50(QByteArrayView(ids).sliced(bar1 + 1));
            } else {
                r.hash2 = cut50(QByteArrayView(ids).sliced(bar1 + 1, bar2 - bar1 - 1));
                r.userId = cut50(QByteArrayView(ids).sliced(bar2 + 1));
            }
        }
        rest = rest.sliced(close + 1);
        r.notes = rest.first(std::min<qsizetype>(rest.size(), 255)).toByteArray();
    }
    // Notes are never left empty: a missing id block or nothing after it gives one space.
    if (r.notes.isEmpty())
        r.notes = " ";
    return r;
}

bool writeModUsersFile(const QString &path, const QList<ModUserRec> &records, QString *error)
{
    // All records are built in memory for a single atomic write. An empty list writes an empty
    // file.
    QByteArray all;
    all.reserve(records.size() * kModUserRecSize);
    for (const ModUserRec &r : records)
        all.append(r.toBytes());
    return files::writeAtomically(path, all, files::Access::Normal, error);
}

} // namespace qo::connection
