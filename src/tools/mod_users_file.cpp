// SPDX-License-Identifier: GPL-3.0-or-later
// modusers.dat and the panel's place in it.
#include "tools/mod_users_file.h"

#include <QFile>

#include <algorithm>

namespace qo::tools {

using connection::kModUserRecSize;
using connection::ModUserRec;

// Keeps a place, m_index and m_last, in a record file that is read afresh for each step and held
// in no member. Navigation, New and Save first pass through stored(), which puts the panel over
// the current record. The place changes only after the reads and writes of a step have succeeded.
ModUsersFile::ModUsersFile(QString path) : m_path(std::move(path)) {}

ModUserRec ModUsersFile::cleared()
{
    return ModUserRec{};
}

std::optional<QList<ModUserRec>> ModUsersFile::readAll(QString *error, QString *warning) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns its bytes without a status, so a read that broke off part way shows only
    // in error().
    if (file.error() != QFile::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() % kModUserRecSize != 0 && warning)
        *warning = QStringLiteral("%1 holds %2 bytes, not whole records: the last %3 bytes are ignored.")
                       .arg(m_path)
                       .arg(bytes.size())
                       .arg(bytes.size() % kModUserRecSize);
    QList<ModUserRec> records;
    // Only whole records are taken. With 677-byte records a file of 1400 bytes gives records at 0
    // and 677, and the last 46 bytes are left out.
    for (qsizetype at = 0; at + kModUserRecSize <= bytes.size(); at += kModUserRecSize)
        records.append(ModUserRec::fromBytes(QByteArrayView(bytes).sliced(at, kModUserRecSize)));
    return records;
}

bool ModUsersFile::write(const QList<ModUserRec> &records, QString *error) const
{
    return connection::writeModUsersFile(m_path, records, error);
}

// The file with the panel written over the current record. A record the file no longer holds (it
// was replaced meanwhile by a shorter list) is not written.
std::optional<QList<ModUserRec>> ModUsersFile::stored(const ModUserRec &shown, QString *error) const
{
    // The guard below looks at m_index alone and not at hasRecord(). After forget() the index is
    // 0, so a call then would put the panel over record 0; callers must have a record shown.
    auto records = readAll(error);
    if (!records)
        return std::nullopt;
    if (m_index >= 0 && m_index < records->size()) {
        (*records)[m_index] = shown;
        if (!write(*records, error))
            return std::nullopt;
    }
    return records;
}

std::optional<ModUserRec> ModUsersFile::reload(QString *error, QString *warning)
{
    if (!QFile::exists(m_path)) {
        ModUserRec first = cleared();
        first.name = "nan";
        // The place is set only once the file exists, so a failed write keeps the old one.
        if (!write({first}, error))
            return std::nullopt;
        m_last = 0;
        m_index = 0;
        return first;
    }
    auto records = readAll(error, warning);
    if (!records)
        return std::nullopt;
    if (records->isEmpty())
        return emptied(); // the panel starts the file again from New
    m_last = qint32(records->size() - 1);
    m_index = 0;
    return records->first();
}

ModUserRec ModUsersFile::emptied()
{
    m_last = -1;
    m_index = 0;
    return cleared();
}

std::optional<ModUserRec> ModUsersFile::move(Move to, const ModUserRec &shown, QString *error)
{
    auto records = stored(shown, error);
    if (!records)
        return std::nullopt;
    // This must come before the clamp, which needs an upper bound of at least 0.
    if (records->isEmpty())
        return emptied();
    m_last = qint32(records->size() - 1);
    // The list may have shrunk since the last step. With m_index 5 and three records left, the
    // clamp gives 2, and Prior then shows record 1.
    qint32 index = std::clamp(m_index, 0, m_last);
    switch (to) {
    case Move::First: index = 0; break;
    case Move::Prior: index = index > 0 ? index - 1 : index; break;
    case Move::Next: index = index < m_last ? index + 1 : index; break;
    case Move::Last: index = m_last; break;
    }
    m_index = index;
    return records->at(index);
}

std::optional<ModUserRec> ModUsersFile::append(const ModUserRec &shown, QString *error)
{
    QList<ModUserRec> records;
    // With no record shown the list starts empty, so the write below leaves a file of just the one
    // cleared record.
    if (hasRecord() && QFile::exists(m_path)) {
        auto existing = stored(shown, error);
        if (!existing)
            return std::nullopt;
        records = *existing;
    }
    records.append(cleared());
    if (!write(records, error))
        return std::nullopt;
    m_last = qint32(records.size() - 1);
    m_index = m_last;
    return records.last();
}

std::optional<ModUserRec> ModUsersFile::removeCurrent(QString *error)
{
    auto records = readAll(error);
    if (!records)
        return std::nullopt;
    // An empty file takes this branch too. A missing one does not get here, since readAll() has
    // already failed.
    if (records->size() <= 1) {
        QFile file(m_path);
        if (file.exists() && !file.remove()) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        m_last = -1;
        m_index = 0;
        return cleared();
    }
    // The panel is not stored first, as its record is going away. Deleting index 1 of four moves
    // records 2 and 3 down to 1 and 2, and index 2 is shown.
    const qint32 index = std::clamp(m_index, 0, qint32(records->size() - 1));
    records->removeAt(index);
    if (!write(*records, error))
        return std::nullopt;
    m_last = qint32(records->size() - 1);
    m_index = m_last;
    return records->last();
}

std::optional<QList<ModUserRec>> ModUsersFile::storeAndReadAll(const ModUserRec &shown, QString *error)
{
    return stored(shown, error);
}

void ModUsersFile::forget()
{
    // m_last at -1 is what makes hasRecord() false.
    m_last = -1;
    m_index = 0;
}

} // namespace qo::tools
