// SPDX-License-Identifier: GPL-3.0-or-later
// The close: question, steps and their log lines, files, and a second entry.
#include "shell/shutdown_sequence.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo;
using namespace qo::shell;

namespace {

// Runs the closing steps against a fake host, a recording sender and an exit that merely counts,
// so a test can go on after the point where the program would have ended. Fixture owns state,
// store and log, and its run builds a new ShutdownSequence over them, so a second run meets the
// state left by the first. The results are read from the shutdown log, the recorded host calls and
// the files in the temporary folder.
struct FakeExit : qo::platform::ProcessExit {
    int halts = 0;
    void halt(int) override { ++halts; }
};

struct FakeHost : ShutdownHost {
    QList<QByteArray> folders;
    QList<QByteArray> calls;
    bool buddiesFail = false;
    void stopReader() override { calls << "reader"; }
    void stopMagnifier() override {}
    void stopTimer() override { calls << "timer"; }
    void stopMediaPlayer() override { calls << "player"; }
    void stopMidi() override { calls << "midi"; }
    void stopFrames() override { calls << "frames"; }
    void clearRoomPicture() override { calls << "picture"; }
    void prepareForFiles() override { calls << "files"; }
    void storeWindowPlaces(SettingsStore &) override {}
    bool saveRadioStations(QString *) override { return true; }
    void closeHandOffSocket() override { calls << "socket"; }
    bool saveTtsAliases(QString *) override
    {
        calls << "tts";
        return true;
    }
    QList<QByteArray> mp3Folders() const override { return folders; }
    bool saveBuddies(QString *error) override
    {
        // The text is set on failure only; the sequence appends it to the log line that names the
        // file.
        if (buddiesFail)
            *error = QStringLiteral("disk full");
        return !buddiesFail;
    }
    bool waitForThreads(int ms) override
    {
        calls << "wait " + QByteArray::number(ms);
        return true;
    }
};

QList<QByteArray> messages(const QByteArray &log)
{
    QList<QByteArray> out;
    for (const QByteArray &line : log.split('\n')) {
        const qsizetype at = line.indexOf("Shutdown Log: ");
        // The 14 is the length of "Shutdown Log: ", so the message starts right behind it, and
        // chopped(1) removes the last character before the line feed. Lines without that mark,
        // such as "Created Shutdown Log.", are left out.
        if (at >= 0)
            out << line.mid(at + 14).chopped(1);
    }
    return out;
}

struct Fixture {
    qo::test::TempAppDir dir;
    ShellState state;
    SettingsStore store;
    ShutdownLog log{QStringLiteral("QoShutDownLog.txt")};
    qo::test::RecordingSender sender;
    FakeHost host;
    FakeExit exit;
    Fixture() { state.appDir = dir.path() + QLatin1Char('/'); }
    void run() { ShutdownSequence(state, store, log, sender, host, exit).run(); }
};

} // namespace

TEST(Shutdown, AskBeforeClosing)
{
    SettingsStore store;
    int asked = 0;
    const auto no = [&](const QByteArray &q) {
        ++asked;
        EXPECT_EQ(q, "Are you sure you want to close Qo?");
        return false;
    };
    // With the setting off, closing is allowed without a question, so the count stays at 0
    // although the callback would refuse.
    EXPECT_TRUE(mayClose(store, no));
    EXPECT_EQ(asked, 0);
    store.setChecked(Setting::AskBeforeClosing, true);
    EXPECT_FALSE(mayClose(store, no));
    EXPECT_TRUE(mayClose(store, [](const QByteArray &) { return true; }));
}

TEST(Shutdown, StepsInOrderWhenNotConnected)
{
    Fixture f;
    f.sender.connected = false;
    // The empty entry in the middle must vanish from MP3Dirs.txt without ending the list: /music/b
    // is still written.
    f.host.folders = {"/music/a", "", "/music/b"};
    f.state.ttsAliasesLoaded = true;
    f.run();
    // The failed BYE is logged in its place and the remaining steps follow as usual.
    EXPECT_EQ(messages(f.dir.read("QoShutDownLog.txt")),
              (QList<QByteArray>{"Start of Shutdown", "Disabling Timer 1.", "Timer 1 Dissabled.",
                                 "Disabling Media Player.", "Media Player Disabled.",
                                 "Error saying BYE: not connected", "Starting to write Qo.ini", "Done Writing Qo.ini",
                                 "Done Writing AV Macros.", "Done writing MP3 dirs.", "Done Saving Buddies",
                                 "Done Saving Radio Stations", "Halting"}));
    EXPECT_TRUE(f.dir.read("QoShutDownLog.txt").contains("] Created Shutdown Log."));
    EXPECT_TRUE(f.state.shutdownDone);
    EXPECT_EQ(f.exit.halts, 1);
    // Saving the aliases adds no line to the log, so this list is where its place between timer
    // and player is checked. The wait for threads comes last, after the files are written and the
    // socket is closed.
    EXPECT_EQ(f.host.calls, (QList<QByteArray>{"reader", "timer", "tts", "player", "midi", "frames", "picture", "files",
                                               "socket", "wait 700"}));
    EXPECT_TRUE(f.dir.read("Qo.ini").startsWith("SETRES=OFF\r\n"));
    EXPECT_EQ(QFileInfo(f.dir.file("Default Prop Set.mav")).size(), 5320);
    EXPECT_EQ(f.dir.read("MP3Dirs.txt"), "/music/a\r\n/music/b\r\n");
}

TEST(Shutdown, ConnectedSaysByeAndFailingFileGoesOn)
{
    Fixture f;
    f.host.buddiesFail = true;
    f.dir.write("MP3Dirs.txt", "/old\r\n");
    f.host.folders = {"", ""};
    f.run();
    // The command is padded with blanks inside the brackets, and they are part of what must be
    // sent.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[BYE       ]"}));
    const QList<QByteArray> m = messages(f.dir.read("QoShutDownLog.txt"));
    // The failed buddies file gives an error line, and the radio stations that come after it are
    // still saved.
    EXPECT_TRUE(m.contains("Error writing QoBuddies.dat: disk full"));
    EXPECT_TRUE(m.contains("Done Saving Radio Stations"));
    EXPECT_EQ(f.dir.read("MP3Dirs.txt"), "/old\r\n"); // an all-empty grid leaves the file alone
}

TEST(Shutdown, SecondEntryEndsAfterTheFirstTenSteps)
{
    Fixture f;
    f.run();
    // The first run wrote this file. With it removed, its absence at the end proves that the
    // second run did not write it again.
    QFile::remove(f.dir.file("Qo.ini"));
    // Takes out the BYE of the first run, so that a second one would be seen.
    f.sender.taken();
    f.run();
    EXPECT_EQ(f.exit.halts, 2);
    EXPECT_TRUE(f.sender.lines.isEmpty()); // no BYE
    EXPECT_FALSE(QFile::exists(f.dir.file("Qo.ini")));
    const QList<QByteArray> m = messages(f.dir.read("QoShutDownLog.txt"));
    // The second entry still halts, as the count of 2 shows, but it stops logging here and writes
    // no "Halting" line.
    EXPECT_EQ(m.last(), "Media Player Disabled.");
}
