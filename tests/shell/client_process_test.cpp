// SPDX-License-Identifier: GPL-3.0-or-later
// The client binary end to end: a start with its own AppDir and XDG folders, a second start that
// hands a link over and ends, then a close by SIGTERM that saves.
#include "shell/favourites_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

#ifdef QO_CLIENT_BINARY

namespace {

// Runs the built client binary as a child process and judges it by its exit code and the files it
// leaves in its home folder. Each test makes one temporary root with its home and runtime folders
// before the first start, and this function points every child at them. Two children given the
// same root can therefore find each other, while nothing touches the user's own settings. The
// tests are compiled only where the build defines the path of the binary.
QProcessEnvironment clientEnvironment(const QTemporaryDir &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QO_HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QO_BENCH_FIRST_PAINT"));
    return env;
}

// A file that is missing or can't be opened reads as empty. The polling loop relies on this, since
// the log may not exist yet when it first looks.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ClientProcess, StartHandOffAndCloseOnSigterm)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // The XDG convention wants the runtime folder to be accessible to its owner only, hence the
    // mode 0700 set right after.
    QDir().mkpath(root.filePath(QStringLiteral("run")));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("run"))).constData(), 0700);
    {
        // The inner block closes the file before the client starts, so its bytes are on disk and
        // not still in the QFile's buffer. The next block does the same for the favourites record.
        QFile ini(home + QStringLiteral("/Qo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("SETRES=ON\r\nWEBSPOTS ON\r\n");
    }
    {
        qo::shell::ServerFavorite own = qo::shell::ServerFavorite::defaults();
        own.setUserName("Tester"); // no name prompt
        QFile cfg(home + QStringLiteral("/Qochat.cfg"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(own.bytes());
    }

    // Declared after the temporary root, so it is destroyed first: if an assertion ends the test
    // early, QProcess kills the child before its folders are removed.
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(root));
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(QO_CLIENT_BINARY), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    // Running once the show sequence has logged its cache check.
    QElapsedTimer clock;
    clock.start();
    // The log is the only sign of progress seen from outside, so it is read again every 50 ms for
    // at most 30 seconds. The assertion after the loop tells success from a timeout.
    while (!readFile(home + QStringLiteral("/QoStartUpLog.txt")).contains(" Cache Verified...") &&
           clock.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(readFile(home + QStringLiteral("/QoStartUpLog.txt")).contains(" Cache Verified..."));

    QProcess second;
    second.setProcessEnvironment(clientEnvironment(root));
    second.start(QStringLiteral(QO_CLIENT_BINARY), {QStringLiteral("qoc://host:9998:9999/")});
    // That this process ends by itself is the first sign of the hand-off: a start that became a
    // client of its own would keep running until the wait failed.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    // The hand-off start logs nothing after its first line.
    EXPECT_EQ(readFile(home + QStringLiteral("/QoAppStartUpLog.txt")), "Starting up Qo\r\n");

    client.terminate(); // SIGTERM: the window closes as on the user's close
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_EQ(client.exitCode(), 0);
    const QByteArray shutdown = readFile(home + QStringLiteral("/QoShutDownLog.txt"));
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Start of Shutdown"));
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Done Writing Qo.ini"));
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Halting"));
    const QByteArray ini = readFile(home + QStringLiteral("/Qo.ini"));
    EXPECT_TRUE(ini.startsWith("SETRES=ON\r\n"));
    // The line has no equals sign, unlike the one above it, and must come through the save in that
    // same form.
    EXPECT_TRUE(ini.contains("\r\nWEBSPOTS ON\r\n"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(home + QStringLiteral("/Qo.ini")).constData(), &st), 0);
    // The test made this file with the mode its umask allows, so a result of exactly 0600 comes
    // from the client's save. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray startup = readFile(home + QStringLiteral("/QoStartUpLog.txt"));
    EXPECT_TRUE(startup.contains(" Processing Qo.ini..."));
}

TEST(ClientProcess, SetupLinkWithOtherParameterEndsAtOnce)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    QDir().mkpath(root.filePath(QStringLiteral("run")));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("run"))).constData(), 0700);
    // A link named "setupqo" selects the setup mode by its own name.
    const QString link = root.filePath(QStringLiteral("setupqo"));
    ASSERT_TRUE(QFile::link(QStringLiteral(QO_CLIENT_BINARY), link));
    QProcess setup;
    setup.setProcessEnvironment(clientEnvironment(root));
    // Starting through the link makes its path the program name the child sees, though the binary
    // is the same one as in the other test.
    setup.start(link, {QStringLiteral("/silent")});
    ASSERT_TRUE(setup.waitForFinished(20000));
    EXPECT_EQ(setup.exitCode(), 0);
    const QString home = root.filePath(QStringLiteral("home"));
    EXPECT_EQ(readFile(home + QStringLiteral("/QoAppStartUpLog.txt")), "Starting up Qo\r\n");
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/QoStartUpLog.txt"))); // no client was made
}

#endif
