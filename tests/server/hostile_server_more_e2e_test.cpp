// SPDX-License-Identifier: GPL-3.0-or-later
// More of the running client against a misbehaving server: one that sends its challenge and then
// nothing, one that resets the connection in the middle of a line, and one that sends a line a
// byte a second, a file stream announced at 100 MiB, and rooms whose
// definitions name their files with paths that lead out of the client's folders. Each case checks that the client lives on, what the chat log says, that a cut
// line is never shown in part, and that the main loop's largest gap between ticks stays under
// 250 ms.
#include "hostile_server.h"
#include "running_client.h"

#include "connection/room_users.h"
#include "room_script_server.h"
#include "shell/ui/main_window.h"

#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace qo;
using qo::test::RunningClient;
using qo::test::TestServer;
using qo::test::waitUntil;

namespace {

using test::inRoom;
using test::kMaxTickGapMs;
using test::peakResidentKib;
using test::rawLine;
using test::TickGaps;

} // namespace

TEST(HostileServerMore, SilentAfterTheChallengeLeavesTheClientWaitingWhileTheWindowTicks)
{
    RunningClient c;
    c.awaitSignOn = false;
    c.server.setSilentAfterChallenge(true);
    ASSERT_NO_FATAL_FAILURE(c.start());
    TickGaps gaps(c);
    // The banner came with the challenge; the answer went out and is never greeted.
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Connected, now logging in.")); }));
    ASSERT_TRUE(c.server.waitFor([](const TestServer::Received &r) { return r.line != "1.0000"; }, 20000))
        << "the client sent no answer to the challenge";
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 10; }));
    gaps.print("silent after the challenge");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    EXPECT_EQ(c.server.signOns(), 0);
    // The user can still leave: the disconnect is heard and said.
    c.server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
}

TEST(HostileServerMore, AResetInTheMiddleOfALineShowsNoPartOfIt)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "b1||b2|||b3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return inRoom(c, "Bob"); }));
    TickGaps gaps(c);
    const QByteArray cut = rawLine("Bob", "[ROOMSPEACH]", "the cut line never shows");
    c.server.injectRaw(rawLine("Bob", "[ROOMSPEACH]", "the whole line") + cut.left(cut.size() / 2));
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Bob: the whole line")); }));
    c.server.dropAll(true);
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
    EXPECT_FALSE(c.logged(QStringLiteral("the cut")));
    EXPECT_TRUE(waitUntil([&] { return !c.session().connected.load(); })); // after the settle time
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
    gaps.print("reset in the middle of a line");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}

TEST(HostileServerMore, ALineAByteASecondArrivesWholeWhileTheWindowTicks)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "b1||b2|||b3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return inRoom(c, "Bob"); }));
    TickGaps gaps(c);
    // The head of the line at once, then its last bytes one a second (a short version of a
    // whole line at that pace: the client holds the partial line over many reads).
    const QByteArray line = rawLine("Bob", "[ROOMSPEACH]", "slow");
    constexpr int kTail = 6; // "slow" CR LF
    c.server.injectRaw(line.left(line.size() - kTail));
    std::thread trickle([&] {
        for (int i = line.size() - kTail; i < line.size(); ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            c.server.injectRaw(line.mid(i, 1));
        }
    });
    const bool early = waitUntil([&] { return c.logged(QStringLiteral("Bob: slow")); }, 4000);
    const bool shown = early || waitUntil([&] { return c.logged(QStringLiteral("Bob: slow")); }, 20000);
    trickle.join();
    EXPECT_FALSE(early) << "the line showed before its end came";
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c.logged(QStringLiteral("Bob: slo\n")));
    EXPECT_TRUE(c.session().connected.load());
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    gaps.print("a byte a second");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}

TEST(HostileServerMore, AStreamAnnouncedAtOneHundredMibHoldsLittleAndWritesNothing)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    TickGaps gaps(c);
    const long long before = peakResidentKib();
    const QByteArray announced = QByteArray::number(qint64(100) << 20);
    c.server.inject(" ", "[MFILESTART]", "big.bin|" + announced);
    c.server.inject(" ", "[MFILECHUNK]", "big.bin|" + QByteArray(4096, 'A'));
    c.server.inject(" ", "[MFILEFINAL]", "big.bin|QUFB");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Download big.bin not saved")); }));
    const long long after = peakResidentKib();
    std::printf("[ figures  ] stream announced at 100 MiB: peak resident %lld KiB before, %lld KiB after\n", before,
                after);
    // The announcement reserves nothing: what the stream holds is what arrived.
    EXPECT_LT(after - before, 32 * 1024);
    EXPECT_FALSE(c.logged(QStringLiteral("File Downloaded: big.bin")));
    EXPECT_FALSE(QFile::exists(c.dir.file("Downloads/big.bin")));
    // Nothing half-written beside it either.
    EXPECT_TRUE(QDir(c.dir.file("Downloads")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(c.session().connected.load());
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
    gaps.print("stream announced at 100 MiB");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}

namespace {

// Files in `root` (and below it when `below`) whose names contain `part`.
QStringList filesNamed(const QString &root, const QString &part, bool below = true)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                    below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().contains(part))
            out.append(it.filePath());
    }
    return out;
}

} // namespace

TEST(HostileServerMore, ARoomNamingFilesOutsideTheFoldersIsRefusedAndWritesNothingThere)
{
    struct Case {
        const char *what;
        QByteArray name;
        bool refused;
    };
    const QByteArray absolute = QFile::encodeName(QDir::tempPath()) + "/qo-hostile-escape.jpg";
    QFile::remove(QString::fromLocal8Bit(absolute));
    for (const Case &k : {Case{"parent folder", "../qo-hostile-escape.jpg", true},
                          Case{"deeper parent", "a/../../qo-hostile-escape.jpg", true},
                          Case{"absolute path", absolute, true},
                          Case{"a NUL", QByteArray("qo-hostile-escape\0.jpg", 22), true},
                          // Long names are cut to the record's field widths (35 for a picture).
                          Case{"256 characters", QByteArray(252, 'x') + ".jpg", false},
                          Case{"255 characters", QByteArray(251, 'y') + ".jpg", false}}) {
        SCOPED_TRACE(k.what);
        RunningClient c;
        ASSERT_NO_FATAL_FAILURE(c.start());
        TickGaps gaps(c);
        // Picture, sound and script all carry the name. Head: UID|Image|Number|Movie|MovieX|
        // MovieY|LandingX|LandingY|LandingZ|Access|Max|, four web groups, twelve flags with the
        // script name after them, owner, passwords, sound, name.
        const QByteArray uid = "HOSTILE1";
        QByteArray head = uid + "|" + k.name + "|7||0|0|300|300|0|0|24|";
        for (int w = 1; w <= 4; ++w)
            head += "|0|0|0|0|";
        head += "NNNNNNNNNNNN" + k.name + "|Owner|opw|upw|" + k.name + "|Hostile names";
        c.server.inject(" ", "[RMUL START]", head);
        ASSERT_TRUE(test::sent(c.server, "[REQUESTRMD]" + uid));
        c.server.inject(" ", "[RMULBIT011]", uid + "|" + k.name + "|100|100|200|200|0|0|0|0|0|0|0|0|0|0|");
        c.server.inject(" ", "[RMULBITEND]", uid);
        ASSERT_NO_FATAL_FAILURE(c.roundTrip());
        ASSERT_NO_FATAL_FAILURE(c.roundTrip());
        if (k.refused)
            EXPECT_TRUE(c.logged(QStringLiteral("Refused media file name: "))) << c.log->toPlainText().toStdString();
        EXPECT_TRUE(c.session().connected.load());
        EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(absolute)));
        EXPECT_EQ(filesNamed(c.dir.path(), QStringLiteral("qo-hostile-escape")), QStringList());
        EXPECT_EQ(filesNamed(QFileInfo(c.dir.path()).path(), QStringLiteral("qo-hostile-escape"), false), QStringList());
        EXPECT_EQ(filesNamed(c.xdg.path(), QStringLiteral("qo-hostile-escape")), QStringList());
        ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
        gaps.print(k.what);
        EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    }
}
