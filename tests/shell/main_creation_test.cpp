// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's creation: refusals, initial state, log lines, files and folders.
#include "shell/main_creation.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qo::shell;

namespace {

// Runs the main window's creation in a temporary folder and checks its result, the startup log,
// the shell state and the files left on disk. FakeHost supplies fixed facts about screen, kernel
// and memory, and notes the timer state and the challenge it is given. Creation reports Ready,
// Refused or Failed, and the tests reach these through a normal folder, a small desktop, and a log
// or folder that can't be written. A test sets up the folder and the host's facts first, since one
// call to runMainCreation() does all the work.
struct FakeHost : CreationHost {
    ScreenFacts facts{1280, 1024, 32, 96};
    bool timerOn = false;
    bool timerOnAtCacheStep = false;
    bool messageMap = true;
    QByteArray challenge;
    ScreenFacts screen() const override { return facts; }
    qo::platform::KernelVersion kernel() const override { return {6, 1}; }
    // These 8 and 2 GiB turn up in the log's RAM line as 8,192 and 2,048. Without the ull suffix,
    // 8 << 30 would not fit an int.
    qo::platform::MemoryStatus memory() const override { return {8ull << 30, 2ull << 30, 75, true}; }
    QString qocHandler() const override { return QStringLiteral("/usr/bin/qo %u"); }
    bool openMessageMap() override { return messageMap; }
    void setTimerEnabled(bool on) override { timerOn = on; }
    void setAuthChallenge(const QByteArray &c) override { challenge = c; }
    void upgradeDefaultAvAndReadme() override {}
    void generateCipherKeys() override {}
    // Copies the timer's state at this moment, because its final state could not show whether it
    // was on before this step.
    void cacheDefaultAv() override { timerOnAtCacheStep = timerOn; }
};

QList<QByteArray> logLines(const qo::test::TempAppDir &dir)
{
    // Splitting at '\n' leaves the '\r' on each line, and a log that ends in a line break gives
    // one empty entry at the end.
    return dir.read("QoStartUpLog.txt").split('\n');
}

// A step line without its leading milliseconds.
QByteArray stepText(const QByteArray &line)
{
    // The digits vary from run to run, so they are cut off before comparing. "12 loading cfg...\r"
    // becomes " loading cfg...", with its leading space kept.
    qsizetype i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    return line.mid(i).chopped(line.endsWith('\r') ? 1 : 0);
}

} // namespace

// The shell's own part of the initial state; the tick, the session and the room keep theirs.
TEST(MainCreation, InitialStateTable)
{
    const ShellState s;
    EXPECT_EQ(s.clientVersionNumber, 1.0);
    EXPECT_EQ(s.vistaDelta, 22);
    EXPECT_EQ(s.taskButtonTasks, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    // -1 stands for no saved size. It stays so after a start on a large desktop and becomes 800
    // when a small one is let through.
    EXPECT_EQ(s.savedScreenWidth, -1);
    EXPECT_EQ(s.propsFormShortHeight, 398);
    EXPECT_FALSE(s.showSequenceDone);
    EXPECT_FALSE(s.shutdownDone);
}

TEST(MainCreation, StepsFilesAndFolders)
{
    qo::test::TempAppDir dir;
    ShellState state;
    // The log has a relative name, yet the test reads it from the temporary folder, so that folder
    // has to be set up before creation runs.
    StartupLog log(QStringLiteral("QoStartUpLog.txt"));
    FakeHost host;
    const CreationResult r = runMainCreation(state, log, host);
    ASSERT_EQ(r.outcome, CreationOutcome::Ready) << r.error.toStdString();

    const QList<QByteArray> lines = logLines(dir);
    EXPECT_TRUE(lines[0].startsWith("Begin Log: "));
    // The folder starts out empty, hence the three "No" marks; the version and screen figures come
    // from ShellState and FakeHost.
    EXPECT_EQ(lines[1], "Qo 1.00000, Win 6.1 1280x1024-32bit-96dpi,  NoCfg, NoIni, NoSkin\r");
    EXPECT_EQ(lines[2], "RAM: Avail/Phys[2,048/8,192m 75%]\r");
    EXPECT_EQ(lines[3], "Qo Dir: [" + QDir::currentPath().toUtf8() + "/] qoc: [/usr/bin/qo %u]\r");
    EXPECT_EQ(lines[4], "Begin CopyImage32.SetupBitmap\r");
    EXPECT_EQ(stepText(lines[6]), " loading cfg...");
    int spots = 0;
    // Step lines that end in "images..." share the same beginning but don't stand for one spot, so
    // they are left out of the count.
    for (const QByteArray &l : lines)
        if (stepText(l).startsWith(" creating spot ") && !stepText(l).endsWith("images..."))
            ++spots;
    EXPECT_EQ(spots, 64);
    EXPECT_TRUE(lines.contains("Setting up cursors...\r"));
    // The last entry is the empty text after the final line break, which makes the one before it
    // the last real line.
    EXPECT_EQ(stepText(lines[lines.size() - 2]), " End initial setup for main form...");

    EXPECT_TRUE(host.timerOnAtCacheStep); // the timer is on before the default AV is cached
    EXPECT_TRUE(state.messageMapOpen);
    EXPECT_EQ(host.challenge.size(), 10);
    // The test fixes the form of the challenge, ten capital letters, and leaves its value open.
    for (const char c : host.challenge)
        EXPECT_TRUE(c >= 'A' && c <= 'Z');
    EXPECT_EQ(state.configRec.userName(), "New User");
    EXPECT_EQ(state.configRec.chatPort(), 9998);
    EXPECT_EQ(state.configRec.mediaServerPort(), 9999);
    EXPECT_EQ(state.savedScreenWidth, -1);
    // The sizes are exact, so a field added to or dropped from either file's layout makes the test
    // fail.
    EXPECT_EQ(QFileInfo(dir.file("Qochat.cfg")).size(), 432);
    EXPECT_EQ(QFileInfo(dir.file("Default Prop Set.mav")).size(), 5320);
    EXPECT_EQ(dir.read("friends.dat"), "Qo Guide\r\n0\r\n40\r\n195\r\n");
    EXPECT_EQ(dir.read("MP3Dirs.txt"), QDir::currentPath().toUtf8() + "/\r\n");
    for (const char *folder : {"Downloads", "avdefs", "Media", "Sounds", "Cache", "Scripts", "Props", "blobs"})
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(folder))).isDir()) << folder;
}

TEST(MainCreation, OldBlobsMoveAndShortMacroFileIsSetAside)
{
    qo::test::TempAppDir dir;
    dir.write("a.blb", "blob");
    // Five bytes are far from the 5320 of a full file. The old content must survive under the .bad
    // name while a new full-sized file takes its place.
    dir.write("Default Prop Set.mav", "short");
    ShellState state;
    StartupLog log(QStringLiteral("QoStartUpLog.txt"));
    FakeHost host;
    ASSERT_EQ(runMainCreation(state, log, host).outcome, CreationOutcome::Ready);
    EXPECT_FALSE(QFile::exists(dir.file("a.blb")));
    EXPECT_EQ(dir.read("blobs/a.blb"), "blob");
    EXPECT_EQ(dir.read("Default Prop Set.mav.bad"), "short");
    EXPECT_EQ(QFileInfo(dir.file("Default Prop Set.mav")).size(), 5320);
    EXPECT_TRUE(dir.read("QoStartUpLog.txt").contains("renamed"));
}

TEST(MainCreation, SmallDesktopRefusedUnlessSetResOn)
{
    const struct {
        QByteArray ini;
        bool allowed;
    } cases[] = {
        {"", false},
        {"setres=on\r\n", false}, // the line is compared case-sensitively
        {"SETRES=ON\r\n", true},
        {"  SETRES=ON \r\nresw=1280\r\n", true},
    };
    for (const auto &c : cases) {
        qo::test::TempAppDir dir;
        // An empty ini text means that no Qo.ini is written at all, which has to be refused just
        // like a setting in the wrong case.
        if (!c.ini.isEmpty())
            dir.write("Qo.ini", c.ini);
        ShellState state;
        StartupLog log(QStringLiteral("QoStartUpLog.txt"));
        FakeHost host;
        // Both sides are below the required 1024x768, so the ini file alone decides whether the
        // start goes on.
        host.facts = {800, 600, 32, 96};
        const CreationResult r = runMainCreation(state, log, host);
        if (!c.allowed) {
            EXPECT_EQ(r.outcome, CreationOutcome::Refused);
            // On refusal the message begins at the first byte of the log, with no "Begin Log" line
            // before it.
            const QByteArray text = dir.read("QoStartUpLog.txt");
            EXPECT_TRUE(text.startsWith(
                "We are sorry, but Qo requires that the Windows Desktop be set to 1024x768 or larger.\r\n"
                "Your Windows Desktop appears to be set to 800x600.\r\n"));
            EXPECT_TRUE(text.endsWith("Then please run Qo again to use it. Thanks.\r\n"));
        } else {
            EXPECT_EQ(r.outcome, CreationOutcome::Ready);
            // 1024 x 768 (or 1280 x 768) is larger: the switch is skipped, the sizes kept.
            EXPECT_EQ(state.savedScreenWidth, 800);
            // The log still names the display switch as a step, even though it isn't carried out.
            EXPECT_TRUE(dir.read("QoStartUpLog.txt").contains(" skipped..."));
        }
    }
}

TEST(MainCreation, ReadDisplayRequest)
{
    // The key for the width is accepted in lower case. "abc" is not a number, so the height keeps
    // -1, the value for no request.
    const DisplayRequest r = readDisplayRequest({"resw=1280", "RESH=abc", "SETRES=ON"});
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, -1);
    EXPECT_TRUE(r.allowed);
}

TEST(MainCreation, UnwritableStartupLogFails)
{
    qo::test::TempAppDir dir;
    // A folder where the log should be: no one, root included, can write the file.
    ASSERT_TRUE(QDir().mkdir(dir.file(QStringLiteral("QoStartUpLog.txt"))));
    ShellState state;
    StartupLog log(QStringLiteral("QoStartUpLog.txt"));
    FakeHost host;
    const CreationResult r = runMainCreation(state, log, host);
    EXPECT_EQ(r.outcome, CreationOutcome::Failed);
    // The error has to name the file, so the user can tell what could not be written.
    EXPECT_TRUE(r.error.contains(QStringLiteral("QoStartUpLog.txt"))) << r.error.toStdString();
}

TEST(MainCreation, ReadOnlyAppDirFails)
{
    // Root passes the permission check on the folder, so creation would succeed and the test would
    // fail without cause.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    qo::test::TempAppDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    ShellState state;
    StartupLog log(QStringLiteral("QoStartUpLog.txt"));
    FakeHost host;
    // The result is kept until the folder is back at 0700, so it can be emptied again when the
    // test is over.
    const CreationResult r = runMainCreation(state, log, host);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(r.outcome, CreationOutcome::Failed);
}
