// SPDX-License-Identifier: GPL-3.0-or-later
// Kernel version and memory readings, and the qoc handler look-up.
#include "platform/desktop_entry.h"
#include "platform/qoc_handler.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qo::platform;

// Checks the readers of system facts: kernel release, memory figures and the command that handles
// qoc links. The parsers are fed fixed text first, and the live kernel and memory readings are
// then only checked for being plausible. The handler test builds its own XDG folders and follows
// the look-up from mimeapps.list to the desktop file, its Exec line and the program's folder.
TEST(SystemInfo, KernelRelease)
{
    // A missing minor number counts as 0, so "4" gives 4.0, and text without leading digits gives
    // 0.0. What follows the second number is ignored.
    const struct {
        const char *release;
        int major, minor;
    } cases[] = {{"6.1.0-13-amd64", 6, 1}, {"5.15", 5, 15}, {"4", 4, 0}, {"", 0, 0}, {"x.y", 0, 0}};
    for (const auto &c : cases) {
        const KernelVersion v = parseKernelRelease(c.release);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
    }
    EXPECT_GT(kernelVersion().major, 0);
}

TEST(SystemInfo, MemInfo)
{
    const MemoryStatus m = parseMemInfo("MemTotal:       16000000 kB\nMemFree: 1 kB\nMemAvailable:    4000000 kB\n");
    EXPECT_TRUE(m.valid);
    // The kB figures are multiplied by 1024. The ull suffix keeps the product, about 16.4 billion,
    // from overflowing an int.
    EXPECT_EQ(m.totalPhys, 16000000ull * 1024);
    EXPECT_EQ(m.availPhys, 4000000ull * 1024);
    // The load comes from MemAvailable: 12000000 of 16000000 kB are in use, which is 75 percent.
    // Going by MemFree it would be nearly 100.
    EXPECT_EQ(m.memoryLoad, 75);
    EXPECT_FALSE(parseMemInfo("garbage").valid);
    // A total of zero is refused, as no load can be worked out from it.
    EXPECT_FALSE(parseMemInfo("MemTotal: 0 kB\nMemAvailable: 0 kB\n").valid);
    EXPECT_TRUE(readMemoryStatus().valid);
}

TEST(QocHandler, DefaultFromMimeAppsLists)
{
    QTemporaryDir home;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // This folder is never created, so handlers installed on the test machine cannot affect the
    // result.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("none"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("none"))));
    EXPECT_TRUE(readQocHandler().isEmpty());

    QDir().mkpath(home.filePath(QStringLiteral("config")));
    QDir().mkpath(home.filePath(QStringLiteral("data/applications")));
    QFile list(home.filePath(QStringLiteral("config/mimeapps.list")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The added association must not be taken for the default. In the default list missing.desktop
    // has no file, so the look-up has to go on to qo.desktop.
    list.write("[Added Associations]\nx-scheme-handler/qoc=other.desktop;\n[Default Applications]\n"
               "x-scheme-handler/qoc=missing.desktop;qo.desktop;\n");
    list.close();
    QFile entry(home.filePath(QStringLiteral("data/applications/qo.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The second Exec belongs to an action group and must not replace the one of the main entry.
    entry.write("[Desktop Entry]\nName=Qo\nExec=\"/opt/qo/qo\" %u\n[Desktop Action x]\nExec=wrong\n");
    entry.close();
    EXPECT_EQ(defaultHandlerName(QStringLiteral("x-scheme-handler/qoc")), QStringLiteral("qo.desktop"));
    EXPECT_EQ(readQocHandler(), QStringLiteral("\"/opt/qo/qo\" %u"));
    EXPECT_EQ(commandFolder(readQocHandler()), QStringLiteral("/opt/qo/"));
    EXPECT_EQ(commandFolder(QStringLiteral("/usr/bin/qo %u")), QStringLiteral("/usr/bin/"));
    // A bare program name is found through PATH and so names no folder.
    EXPECT_EQ(commandFolder(QStringLiteral("qo %u")), QString());
    // The handler the client registers for a folder with a quote, "$", "%", a blank and a backslash
    // names that same folder once unescaped, so the start-up check sees no conflict.
    for (const QString folder : {QStringLiteral("/opt/it's \"q\" $HOME 100%/"), QStringLiteral("/opt/my qo\\x/")})
        EXPECT_EQ(commandFolder(execValueFor(folder + QStringLiteral("qo"))), folder) << qPrintable(folder);
    EXPECT_TRUE(findDesktopFile(QStringLiteral("../qo.desktop")).isEmpty());

    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_DATA_DIRS", oldDirs);
    qputenv("XDG_CONFIG_DIRS", oldConfigDirs);
}
