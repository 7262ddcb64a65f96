// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh AppDir for one test: QO_HOME points at a temporary folder, which is the current directory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qo::test {

class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    TempAppDir(const TempAppDir &) = delete;
    TempAppDir &operator=(const TempAppDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QString m_oldCwd;
};

} // namespace qo::test
