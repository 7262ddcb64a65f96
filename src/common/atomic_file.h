// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file writes through a temporary name and a rename, so a crash never leaves half a file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qo::files {

enum class Access {
    Normal, // the umask decides
    Secret, // owner read/write only (0600)
};

// Writes `data` to `path` atomically. On failure returns false and, when given, sets `error` to a
// message that names the file.
bool writeAtomically(const QString &path, QByteArrayView data, Access access = Access::Normal,
                     QString *error = nullptr);

// Text files: lines joined and ended with CR LF.
bool writeLines(const QString &path, const QList<QByteArray> &lines, Access access = Access::Normal,
                QString *error = nullptr);

// Reads a text file's lines; LF alone and CR LF both end a line, and a last line without an end
// counts. Returns false when the file cannot be read.
bool readLines(const QString &path, QList<QByteArray> *lines, QString *error = nullptr);

// Splits text into lines as readLines does.
QList<QByteArray> splitLines(QByteArrayView text);

} // namespace qo::files
