// SPDX-License-Identifier: GPL-3.0-or-later
// What a file holds and its permission bits, for the tests that check files after a kill.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace qo::test {

// The whole file, or "<missing>" when it cannot be opened.
inline QByteArray readWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The permission bits (0777), 0 for a missing file.
inline unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

} // namespace qo::test
