// SPDX-License-Identifier: GPL-3.0-or-later
// Atomic whole-file writes on QSaveFile, and CR LF text lines.
#include "common/atomic_file.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace qo::files {

bool writeAtomically(const QString &path, QByteArrayView data, Access access, QString *error)
{
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (access == Access::Secret && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return fail(QStringLiteral("cannot restrict its permissions"));
    if (file.write(data.data(), data.size()) != data.size())
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool writeLines(const QString &path, const QList<QByteArray> &lines, Access access, QString *error)
{
    QByteArray text;
    qsizetype size = 0;
    for (const auto &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return writeAtomically(path, text, access, error);
}

QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.append(text.sliced(start, stop - start).toByteArray());
        start = end + 1;
    }
    return lines;
}

bool readLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *lines = splitLines(file.readAll());
    return true;
}

} // namespace qo::files
