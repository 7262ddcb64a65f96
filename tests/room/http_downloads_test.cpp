// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/http_downloads.h"

#include "http_media_server.h"
#include "support/fakes/context_fixture.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qo::room;
using qo::test::HttpMediaServer;

namespace {

// The first bytes of a picture: a media name is saved only with a body of its kind.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0picture-bytes");
// The eight signature bytes and "png" make up the length of 11.
const QByteArray kPng("\x89PNG\r\n\x1a\npng", 11);

TEST(DownloadTarget, Table)
{
    // The server's name becomes a folder name, with the space and the # each replaced by an
    // underscore. An installer ignores the name it is given and has one fixed target.
    const QString app = "/app";
    struct Case {
        DownloadKind kind;
        const char *name;
        const char *path; // empty: refused
    };
    for (const Case &c : {
             Case{DownloadKind::Media, "Room1.JPG", "/app/Media/My_Server__1/Room1.JPG"},
             Case{DownloadKind::PropPicture, "[PROP]abc.png", "/app/Cache/[PROP]abc.png"},
             Case{DownloadKind::Installer, "anything.jpg", "/app/setupqo.exe"},
             Case{DownloadKind::Media, "../Qo.ini", ""},
             Case{DownloadKind::Media, "a:b.wav", ""},
             Case{DownloadKind::Media, "", ""},
             Case{DownloadKind::PropPicture, "[PROP]..", ""},
         }) {
        SCOPED_TRACE(c.name);
        const auto got = downloadTarget(c.kind, c.name, app, "My Server #1");
        // An empty path in the table means a refusal. Where a path is expected, value_or() turns a
        // missing one into a failed comparison instead of reading an empty optional.
        if (*c.path)
            EXPECT_EQ(got.value_or("none"), QString(c.path));
        else
            EXPECT_FALSE(got);
    }
    // The prefix is matched without regard to case, but its brackets are required.
    EXPECT_EQ(kindOfName("[prop]x.png"), DownloadKind::PropPicture);
    EXPECT_EQ(kindOfName("prop.png"), DownloadKind::Media);
    EXPECT_EQ(urlFileName("http://h/a/b/Room1.JPG"), "Room1.JPG");
    EXPECT_EQ(urlFileName("noslash"), "noslash");
}

TEST(MediaAddress, BaseServerPortAndEncoding)
{
    // An empty base falls back to the server's address. A base without a port takes the given one,
    // while a base with its own port keeps it: 9000 wins over 8080. The name is encoded as a
    // single path segment, so ?, # and / inside it cannot start a query, a fragment or another
    // folder.
    struct Case {
        const char *base, *server;
        int port;
        const char *name;
        const char *url; // empty: refused
    };
    for (const Case &c : {
             Case{"", "chat.example", 8080, "Room1.JPG", "http://chat.example:8080/Room1.JPG"},
             Case{"http://media.example/qo", "chat.example", 8080, "a b.wav", "http://media.example:8080/qo/a%20b.wav"},
             Case{"https://media.example:9000", "x", 8080, "s.wav", "https://media.example:9000/s.wav"},
             Case{"", "h", 80, "x?y=1#z/../w", "http://h:80/x%3Fy%3D1%23z%2F..%2Fw"},
             Case{"", "h", 8080, "\xe9t\xe9.wav", "http://h:8080/%E9t%E9.wav"}, // Windows-1252 bytes
             Case{"ftp://media.example", "h", 21, "a", ""},
             Case{"file:///etc", "h", 0, "passwd", ""},
         }) {
        SCOPED_TRACE(c.name);
        const auto got = mediaAddress(c.base, c.server, c.port, c.name);
        // Compared in encoded form, because the escapes are part of what is checked.
        if (*c.url)
            EXPECT_EQ(got.value_or(QUrl()).toEncoded(), QByteArray(c.url));
        else
            EXPECT_FALSE(got);
    }
}

// Points a session at a local media server and collects what HttpDownloads reports through done().
// The downloads member is declared last, so it is destroyed before the list, server and directory
// it works with.
struct Fixture : qo::test::ContextFixture, DownloadDone {
    qo::test::TempAppDir dir;
    HttpMediaServer server;
    QList<CompletedDownload> finished;
    std::unique_ptr<HttpDownloads> downloads;

    Fixture()
    {
        // The server has to be started before its port is read for the session below.
        EXPECT_TRUE(server.start());
        session.serverName = "Srv";
        session.serverAddress = "127.0.0.1";
        session.mediaPort = server.port();
        downloads = std::make_unique<HttpDownloads>(ctx, *this);
    }
    void done(const CompletedDownload &c) override { finished.append(c); }
    QUrl url(const QByteArray &path) const
    {
        return QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(server.port()) + path);
    }
    bool runAll(int ms = 10000)
    {
        // With nothing in flight no finishedAll may follow, and the loop would run until the timer
        // ends it.
        if (downloads->inFlight() == 0)
            return true;
        QEventLoop loop;
        bool over = false;
        // Only this signal sets the flag, so a loop ended by the timer returns false. The loop is
        // the connection's context, which ends the connection when the loop is destroyed.
        QObject::connect(downloads.get(), &HttpDownloads::finishedAll, &loop, [&] { over = true; loop.quit(); });
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return over;
    }
    // The folder "Srv" follows from the session's server name set in the constructor.
    QString media(const QString &name) const { return dir.file("Media/Srv/" + name); }
};

TEST(HttpDownloads, CompleteAnswerIsCommittedUnderTheServersName)
{
    Fixture f;
    f.server.serve("/Room1.JPG", kJpeg);
    ASSERT_TRUE(f.downloads->get(f.url("/Room1.JPG"), DownloadKind::Media));
    ASSERT_TRUE(f.runAll());
    ASSERT_EQ(f.finished.size(), 1);
    EXPECT_TRUE(f.finished[0].ok);
    EXPECT_EQ(f.finished[0].name, "Room1.JPG");
    QFile file(f.media("Room1.JPG"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kJpeg);
    // A completed download must not be queued for another try.
    EXPECT_TRUE(f.downloads->rerequests().empty());
}

// Failures leave no file; only one that broke off before the server's whole answer is asked for
// once more, since an answer the server gave (a 404, an empty or oversized body) would come again.
TEST(HttpDownloads, FailuresLeaveNoFileAndOnlyBrokenOffOnesQueueARerequest)
{
    struct Case {
        const char *what;
        HttpMediaServer::Answer answer;
        bool rerequested;
    };
    for (const Case &c : {
             // In the "cut off" case 100 bytes are announced but only the 4 of "half" are sent, so
             // the answer is known to be incomplete.
             Case{"404", {404, "error page", {}, false, -1}, false},
             Case{"500", {500, "oops", {}, false, -1}, false},
             Case{"cut off", {200, "half", {}, false, 100}, true},
             Case{"empty", {200, "", {}, false, -1}, false},
             Case{"too large", {200, QByteArray(2000, 'x'), {}, false, -1}, false},
             Case{"stalled", {200, "", {}, true, -1}, true},
             Case{"redirect to file:", {302, "", "file:///etc/passwd", false, -1}, false},
             Case{"redirect loop", {302, "", "/s.wav", false, -1}, false},
             // A byte every 100 ms is never silent for 500 ms: only the time limit ends it.
             Case{"trickling past the time limit", {200, QByteArray(500, 't'), {}, false, -1, 100}, true},
         }) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The cap lies between the 2000 bytes of the "too large" case and the 500 of the trickling
        // one, so the cap cannot be what ends the latter.
        f.downloads->setSizeCap(1000);
        f.downloads->setTimeoutMs(500);
        // The limit is in seconds. The trickling body would need 500 x 100 ms = 50 s, far more
        // than the 1 s allowed.
        f.settings.setNumber(qo::Setting::DownloadTimeLimit, 1);
        f.server.serve("/s.wav", c.answer);
        ASSERT_TRUE(f.downloads->get(f.url("/s.wav"), DownloadKind::Media));
        ASSERT_TRUE(f.runAll());
        ASSERT_EQ(f.finished.size(), 1);
        EXPECT_FALSE(f.finished[0].ok);
        EXPECT_FALSE(QFileInfo::exists(f.media("s.wav")));
        // Hidden files are listed too, so a leftover partial file under a hidden name also fails
        // the test.
        EXPECT_TRUE(QDir(f.dir.file("Media/Srv")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        ASSERT_FALSE(f.chat.lines.isEmpty());
        // Only the start is compared, because the reason in the brackets differs from case to
        // case.
        EXPECT_TRUE(f.chat.lines.back().startsWith("Error getting : s.wav = ["));
        EXPECT_EQ(f.downloads->rerequests().size(), c.rerequested ? 1u : 0u);
    }
}

// Room media by name from the session's media address; the main tick's re-request only while the
// file is still missing.
TEST(HttpDownloads, RequestsByNameAndRerequestsMissingFilesOnly)
{
    Fixture f;
    // Served under the encoded path, since the space in the requested name goes out as %20.
    f.server.serve("/a%20b.wav", "RIFF");
    f.downloads->requestMedia("a b.wav");
    ASSERT_TRUE(f.runAll());
    EXPECT_EQ(f.dir.read("Media/Srv/a b.wav"), "RIFF");
    f.downloads->rerequest("a b.wav"); // there now: nothing
    EXPECT_EQ(f.downloads->inFlight(), 0);
    f.server.serve("/c.wav", "RIFF");
    f.downloads->rerequest("c.wav");
    ASSERT_TRUE(f.runAll());
    EXPECT_TRUE(f.chat.lines.contains("Re Requesting : c.wav"));
    EXPECT_EQ(f.dir.read("Media/Srv/c.wav"), "RIFF");

    // With a base address that is refused, the request ends at once with an error line and nothing
    // in flight.
    f.session.mediaBaseUrl = "ftp://nowhere";
    f.downloads->requestMedia("d.wav");
    EXPECT_EQ(f.chat.lines.back(), "Error getting : d.wav");
    EXPECT_EQ(f.downloads->inFlight(), 0);
}

TEST(HttpDownloads, FailedDownloadKeepsTheOldFile)
{
    Fixture f;
    // The earlier file must survive, so the new body may replace it only once the download has
    // succeeded.
    f.dir.write("Media/Srv/s.wav", "old");
    f.server.serve("/s.wav", HttpMediaServer::Answer{404, "error page", {}, false, -1});
    ASSERT_TRUE(f.downloads->get(f.url("/s.wav"), DownloadKind::Media));
    ASSERT_TRUE(f.runAll());
    EXPECT_EQ(f.dir.read("Media/Srv/s.wav"), "old");
}

TEST(HttpDownloads, RedirectWithinHttpIsFollowed)
{
    Fixture f;
    // The first answer only names the second address; the body comes from there.
    f.server.serve("/a.wav", HttpMediaServer::Answer{302, "", f.url("/b.wav").toEncoded(), false, -1});
    f.server.serve("/b.wav", "RIFF");
    ASSERT_TRUE(f.downloads->get(f.url("/a.wav"), DownloadKind::Media));
    ASSERT_TRUE(f.runAll());
    ASSERT_EQ(f.finished.size(), 1);
    EXPECT_TRUE(f.finished[0].ok);
    EXPECT_EQ(f.dir.read("Media/Srv/a.wav"), "RIFF"); // the target is the name asked for
}

TEST(HttpDownloads, OneInFlightPerTargetAndKindsKeepTheirTargets)
{
    Fixture f;
    f.server.serve("/x.png", kPng);
    f.server.serve("/setup.bin", "MZ");
    ASSERT_TRUE(f.downloads->get(f.url("/x.png"), DownloadKind::Media));
    // No event loop has run since the first call, so that download is still in flight and its
    // target is taken.
    EXPECT_FALSE(f.downloads->get(f.url("/x.png"), DownloadKind::Media));
    // The address says setup.bin, but the kind decides the target, so the file is saved as
    // setupqo.exe.
    ASSERT_TRUE(f.downloads->get(f.url("/setup.bin"), DownloadKind::Installer));
    ASSERT_TRUE(f.runAll());
    EXPECT_EQ(f.finished.size(), 2);
    EXPECT_EQ(f.server.requests.count("/x.png"), 1);
    EXPECT_EQ(f.dir.read("Media/Srv/x.png"), kPng);
    EXPECT_EQ(f.dir.read("setupqo.exe"), "MZ");
}

// Seven downloads that trickle a byte every 100 ms take more connections to the host than one
// network manager opens; a later download of another file still completes at once, and the
// trickling ones end at the time limit, not the silence time-out.
TEST(HttpDownloads, TricklingDownloadsEndAtTheTimeLimitAndHoldUpNoOther)
{
    Fixture f;
    // Bytes come every 100 ms, so 1000 ms of silence never occurs; 1000 bytes would take 100 s, so
    // the 3 s limit ends these downloads.
    f.downloads->setTimeoutMs(1000);
    f.settings.setNumber(qo::Setting::DownloadTimeLimit, 3);
    for (int i = 1; i <= 7; ++i) {
        const QByteArray path = "/t" + QByteArray::number(i) + ".wav";
        f.server.serve(path, HttpMediaServer::Answer{200, QByteArray(1000, 't'), {}, false, -1, 100});
        ASSERT_TRUE(f.downloads->get(f.url(path), DownloadKind::Media));
    }
    f.server.serve("/back.png", kPng);
    ASSERT_TRUE(f.downloads->get(f.url("/back.png"), DownloadKind::Media));
    // Waits for the first finished download only; runAll() would wait for all eight and could not
    // show which came first.
    ASSERT_TRUE(qo::test::waitUntil([&] { return !f.finished.isEmpty(); }, 10000));
    EXPECT_TRUE(f.finished[0].ok);
    EXPECT_EQ(f.finished[0].name, "back.png");
    EXPECT_EQ(f.downloads->inFlight(), 7); // still trickling

    ASSERT_TRUE(f.runAll());
    ASSERT_EQ(f.finished.size(), 8);
    for (int i = 1; i <= 7; ++i) {
        const QByteArray name = "t" + QByteArray::number(i) + ".wav";
        EXPECT_TRUE(f.chat.lines.contains("Error getting : " + name + " = [not complete after 3 seconds]")) << name.constData();
        EXPECT_FALSE(QFileInfo::exists(f.media(QString::fromLatin1(name))));
    }
    // The time limit broke these off before the whole answer had come, so each is queued for
    // another try.
    EXPECT_EQ(f.downloads->rerequests().size(), 7u);
    EXPECT_EQ(f.dir.read("Media/Srv/back.png"), kPng);
}

TEST(HttpDownloads, RefusedNamesAndAddressesStartNothing)
{
    Fixture f;
    // The escapes decode to ../Qo.ini, so the refusal must judge the decoded name; the encoded
    // text contains no slash.
    EXPECT_FALSE(f.downloads->get(f.url("/%2E%2E%2FQo.ini"), DownloadKind::Media));
    EXPECT_FALSE(f.downloads->get(QUrl("ftp://127.0.0.1/x.wav"), DownloadKind::Media));
    EXPECT_EQ(f.downloads->inFlight(), 0);
    // Each of the two refusals writes one chat line.
    EXPECT_EQ(f.chat.lines.size(), 2);
    EXPECT_TRUE(f.server.requests.isEmpty());
}

TEST(HttpDownloads, RerequestQueue)
{
    Fixture f;
    // The queue holds a name once, and a name already taken is not accepted again. The calls below
    // therefore yield a, then b, then nothing, although a is offered four times.
    f.downloads->queueRerequest("a");
    f.downloads->queueRerequest("b");
    f.downloads->queueRerequest("a"); // queued already
    EXPECT_EQ(f.downloads->takeRerequest(), QByteArray("a"));
    f.downloads->queueRerequest("a"); // re-requested already: its second failure stays
    EXPECT_EQ(f.downloads->takeRerequest(), QByteArray("b"));
    f.downloads->queueRerequest("a"); // still, with another name re-requested since
    f.downloads->queueRerequest("b");
    EXPECT_FALSE(f.downloads->takeRerequest());

    // A name that arrives again earns a second try of its next failure.
    f.server.serve("/a", "A");
    // The successful download clears the mark on "a", so the next queueRerequest() is accepted
    // again.
    ASSERT_TRUE(f.downloads->get(f.url("/a"), DownloadKind::Media));
    ASSERT_TRUE(f.runAll());
    f.downloads->queueRerequest("a");
    EXPECT_EQ(f.downloads->takeRerequest(), QByteArray("a"));
}

} // namespace
