// SPDX-License-Identifier: GPL-3.0-or-later
// Prop sets (*.vps): TPropRec records of 200,802 bytes, no header, record i at i * 200,802.
// Every operation opens the file, works and closes it. Append writes in place; insert, delete and
// exchange stream the set record by record into a copy in the same folder and rename it over the
// set, so an interruption never loses or duplicates a record and a set is never held whole.
#pragma once

#include "avatars/prop_record.h"
#include "common/atomic_file.h"

#include <QImage>
#include <functional>
#include <QString>
#include <optional>
#include <span>

class QFile;

namespace qo::avatars {

class PropSetFile {
public:
    explicit PropSetFile(QString path);
    const QString &path() const { return m_path; }

    // Whole records only: a partial tail never counts. 0 when the file is missing.
    int count() const;
    int lastIndex() const { return count() - 1; }

    std::optional<PropRec> read(int index, QString *error = nullptr) const;
    // The first record whose ID equals `id`, with its index.
    std::optional<std::pair<int, PropRec>> findById(QByteArrayView id, QString *error = nullptr) const;

    bool append(const PropRec &rec, QString *error = nullptr);
    bool insert(int index, const PropRec &rec, QString *error = nullptr); // 0..count
    // Several records in one rewrite, the first at `index`, in their order.
    bool insert(int index, std::span<const PropRec> recs, QString *error = nullptr);
    bool remove(int index, QString *error = nullptr);                     // refused on a one-record set
    bool exchange(int index, QString *error = nullptr);                   // index and index + 1
    // Reads record `index` and appends it to `target`.
    bool copyTo(int index, PropSetFile &target, QString *error = nullptr) const;

    // Writes a new set of one record (replacing any file).
    bool create(const PropRec &first, QString *error = nullptr);

private:
    bool checkIndex(int index, int limit, QString *error) const;
    bool rebuild(const std::function<bool(QFile &in, files::AtomicWriter &out)> &copy, QString *error);
    QString m_path;
};

// The blank record of a new set: anchors 75, 45, 35, 75, 75, 105, 95; the blank ID; byte 200,796
// set to 255.
PropRec newSetBlankProp();

// The one record of the default set: the 78 x 78 picture at (73, 73), a pixel whose R, G and B
// are all 0 given alpha 0; anchors 148, 168, 158, 108, 133, 173, 160; the blank ID, name
// "Default Qo Prop", a 10-character creator; byte 200,796 left 0.
PropRec defaultSetProp(const QImage &picture78);
inline constexpr char kDefaultSetCreator[] = "Qo Client."; // ten characters

} // namespace qo::avatars
