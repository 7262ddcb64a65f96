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
    Program, // a program the owner runs (0700)
};

// A whole file written in pieces (a download, a copy, a set rebuilt record by record) under the
// same temporary name and rename as writeAtomically: the target holds its old self until
// commit(), and a writer destroyed or cancelled before then leaves nothing behind. Not copyable.
class AtomicWriter {
public:
    explicit AtomicWriter(QString path, Access access = Access::Normal);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter &) = delete;
    AtomicWriter &operator=(const AtomicWriter &) = delete;

    bool open();
    bool write(QByteArrayView data);
    // fsync, close and rename over the target; false (and the temporary removed) on failure.
    bool commit();
    void cancel();
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // What failed, naming the file ("Cannot write <path>: <reason>").
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &why);
    QString m_path;
    Access m_access;
    QByteArray m_temp;
    int m_fd = -1;
    QString m_error;
};

// Writes `data` to `path` atomically. On failure returns false and, when given, sets `error` to a
// message that names the file.
bool writeAtomically(const QString &path, QByteArrayView data, Access access = Access::Normal,
                     QString *error = nullptr);

// Copies the file `source` to `target` through an AtomicWriter, replacing an existing target.
bool copyAtomically(const QString &source, const QString &target, Access access = Access::Normal,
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
