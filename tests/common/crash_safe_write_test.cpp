// SPDX-License-Identifier: GPL-3.0-or-later
// A process killed (SIGKILL) at any point of an atomic write leaves the file as its old or its new
// whole self, with the access it had; the killed writer's temporary file is removed by the next
// write into the folder, so they never pile up. Each round forks a child
// that writes a file of several MB and is killed after a delay that grows from round to round up
// to a little more than a whole child's run takes, so the kills land before, during and after the
// write and the rename.
#include "common/atomic_file.h"
#include "support/file_checks.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qo;

namespace {

constexpr int kRounds = 40;

// Contents that differ in size and in every byte, so that a truncated or mixed file shows.
QByteArray contents(int generation)
{
    const qsizetype size = (3 << 20) + generation * 4099;
    return QByteArray(size, char('A' + generation % 26));
}

using test::modeOf;
using test::readWhole;

struct Case {
    const char *file;
    files::Access access;
    bool lines; // through writeLines, as the text files are written
};

} // namespace

TEST(CrashSafeWrite, KilledAtAnyPointLeavesTheOldOrTheNewFile)
{
    for (const Case c : {Case{"Qo.ini", files::Access::Secret, true}, Case{"Qochat.cfg", files::Access::Secret, false},
                         Case{"Default Prop Set.vps", files::Access::Normal, false}}) {
        SCOPED_TRACE(c.file);
        test::TempAppDir home;
        const QString path = home.file(c.file);
        int current = 0;
        QByteArray onDisk = contents(current);
        ASSERT_TRUE(files::writeAtomically(path, onDisk, c.access));
        int oldSeen = 0, newSeen = 0;
        // How long a child takes to write the file and end, measured once; the kills spread over it.
        const auto started = std::chrono::steady_clock::now();
        const pid_t timed = ::fork();
        ASSERT_GE(timed, 0);
        if (timed == 0)
            ::_exit(files::writeAtomically(home.file("timing.bin"), contents(0), c.access) ? 0 : 1);
        int timedStatus = 0;
        ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
        const auto whole = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(QFile::remove(home.file("timing.bin")));
        for (int round = 0; round < kRounds; ++round) {
            const int next = current + 1;
            const QByteArray data = contents(next);
            const QList<QByteArray> asLines{data.left(data.size() - 2)}; // writeLines adds CR LF
            QByteArray expectNew = data;
            if (c.lines)
                expectNew = asLines.first() + "\r\n";
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const bool ok = c.lines ? files::writeLines(path, asLines, c.access)
                                        : files::writeAtomically(path, data, c.access);
                ::_exit(ok ? 0 : 1);
            }
            std::this_thread::sleep_for(whole * 13 * round / (10 * kRounds));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);

            const QByteArray now = readWhole(path);
            const bool isOld = now == onDisk;
            const bool isNew = now == expectNew;
            ASSERT_TRUE(isOld || isNew) << "round " << round << ": " << now.size() << " bytes";
            if (c.access == files::Access::Secret) {
                EXPECT_EQ(modeOf(path), 0600u) << "round " << round;
            }
            QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            left.removeOne(QString::fromLatin1(c.file));
            EXPECT_LE(left.size(), 1) << "round " << round << ": temporary files pile up: "
                                      << qPrintable(left.join(QLatin1String(", ")));
            if (isNew) {
                ++newSeen;
                current = next;
                onDisk = expectNew;
            } else {
                ++oldSeen;
            }
        }
        ASSERT_TRUE(files::writeAtomically(path, "last", c.access));
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{c.file});
        // The kills landed on both sides of the rename.
        std::printf("[ figures  ] %s: %d kills, old file kept %d times, new file %d times\n", c.file, kRounds, oldSeen,
                    newSeen);
        EXPECT_GT(oldSeen, 0);
        EXPECT_GT(newSeen, 0);
    }
}

TEST(CrashSafeWrite, NextWriteRemovesTheTemporariesOfEndedWritersOnly)
{
    test::TempAppDir home;
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const QString stale = QStringLiteral(".qo-write-%1-abcdef").arg(ended);
    const QString live = QStringLiteral(".qo-write-%1-ghijkl").arg(::getppid()); // a running process
    const QString mine = QStringLiteral(".qo-write-%1-mnopqr").arg(::getpid());  // this process's own
    const QString other = QStringLiteral("Qo.ini.backup");                        // not a temporary
    for (const QString &name : {stale, live, mine, other})
        home.write(name, "half");

    ASSERT_TRUE(files::writeAtomically(home.file("Qo.ini"), "whole", files::Access::Secret));
    QStringList expected{live, mine, other, QStringLiteral("Qo.ini")};
    expected.sort();
    QStringList now = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    now.sort();
    EXPECT_EQ(now, expected);
    EXPECT_EQ(home.read("Qo.ini"), QByteArray("whole"));
}

TEST(CrashSafeWrite, AWriterInPiecesShowsNothingUntilItsCommit)
{
    test::TempAppDir home;
    const QString path = home.file("download.bin");
    ASSERT_TRUE(files::writeAtomically(path, "old"));
    {
        files::AtomicWriter abandoned(path);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("the first half"));
        EXPECT_EQ(home.read("download.bin"), QByteArray("old"));
    } // destroyed without its commit, as a failed download is
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"download.bin"});

    files::AtomicWriter whole(path, files::Access::Program);
    ASSERT_TRUE(whole.open());
    ASSERT_TRUE(whole.write("new "));
    ASSERT_TRUE(whole.write("file"));
    EXPECT_EQ(home.read("download.bin"), QByteArray("old"));
    ASSERT_TRUE(whole.commit());
    EXPECT_EQ(home.read("download.bin"), QByteArray("new file"));
    EXPECT_EQ(modeOf(path), 0700u);

    // A copy replaces an existing target; a missing source leaves it alone and names the file.
    ASSERT_TRUE(files::copyAtomically(path, home.file("copy.bin")));
    EXPECT_EQ(home.read("copy.bin"), QByteArray("new file"));
    QString error;
    EXPECT_FALSE(files::copyAtomically(home.file("missing.bin"), home.file("copy.bin"), files::Access::Normal, &error));
    EXPECT_TRUE(error.contains("missing.bin")) << qPrintable(error);
    EXPECT_EQ(home.read("copy.bin"), QByteArray("new file"));
}
