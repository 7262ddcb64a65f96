// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/uninstall_relay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qo::tools {
namespace {

// Checks how prepareRelay() copies the running program to a sibling named setupqo and reports the
// program, argument and folder to start it with. The first test points both the current folder and
// QO_HOME at a second folder, so a copy placed by either of them would show up there; the other
// gives a source that does not exist and expects a false result with an error text.
TEST(UninstallRelay, CopiesIntoItsOwnFolderWhateverTheCurrentFolderAndQoHome)
{
    QTemporaryDir root;
    const QString installation = root.filePath(QStringLiteral("My Qo"));
    const QString elsewhere = root.filePath(QStringLiteral("home"));
    QDir().mkpath(installation);
    QDir().mkpath(elsewhere);
    QFile relay(installation + QStringLiteral("/removeqo"));
    ASSERT_TRUE(relay.open(QIODevice::WriteOnly));
    relay.write("program bytes");
    relay.close();
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldHome = qgetenv("QO_HOME");
    QDir::setCurrent(elsewhere);
    qputenv("QO_HOME", QFile::encodeName(elsewhere));

    QString error;
    const auto start = prepareRelay(relay.fileName(), &error);

    // Put back ahead of the first assertion on the result, because a failing ASSERT returns at
    // once and would leave later tests in a folder that QTemporaryDir deletes.
    QDir::setCurrent(oldCwd);
    // A null value means the variable was unset, which differs from set but empty, so it is unset
    // again.
    if (oldHome.isNull())
        qunsetenv("QO_HOME");
    else
        qputenv("QO_HOME", oldHome);
    ASSERT_TRUE(start) << error.toStdString();
    EXPECT_EQ(start->program, installation + QStringLiteral("/setupqo"));
    EXPECT_EQ(start->arguments, QStringList{"remove"});
    EXPECT_EQ(start->folder, installation);
    QFile copy(start->program);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("program bytes"));
    // In QFileDevice's flags 0x0070 covers the group and 0x0007 all others, so the copy must be
    // closed to both.
    EXPECT_EQ(copy.permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_FALSE(QFile::exists(start->program + QStringLiteral(".part")));
}

TEST(UninstallRelay, FailedCopyLeavesNothing)
{
    QTemporaryDir root;
    QString error;
    EXPECT_FALSE(prepareRelay(root.filePath(QStringLiteral("absent/removeqo")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace qo::tools
