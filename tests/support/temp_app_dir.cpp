// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qo::test {

// Saves QO_HOME and the current directory, points both at the temporary folder, and puts them back
// on destruction. Both belong to the whole process, so overlapping instances must be destroyed in
// reverse order.
TempAppDir::TempAppDir()
    : m_oldHome(qgetenv("QO_HOME")), m_oldCwd(QDir::currentPath())
{
    qputenv("QO_HOME", m_dir.path().toLocal8Bit());
    QDir::setCurrent(m_dir.path());
}

TempAppDir::~TempAppDir()
{
    // Leaves the folder before m_dir, destroyed after this body, removes it.
    QDir::setCurrent(m_oldCwd);
    // A variable that was set but empty also ends up unset.
    if (m_oldHome.isEmpty())
        qunsetenv("QO_HOME");
    else
        qputenv("QO_HOME", m_oldHome);
}

void TempAppDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    // Lets a name such as "a/b.txt" be written without creating "a" first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failure returns from write only; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray TempAppDir::read(const QString &name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace qo::test
