// SPDX-License-Identifier: GPL-3.0-or-later
// Entering a room end to end below the window: definition lines as the server frames them, the
// cache, LoadRoom, HTTP downloads from a loopback media server and their completion, wired the way
// the main window wires them.
#include "connection/room_def_tags.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/room_loader.h"

#include "http_media_server.h"
#include "support/fakes/recording_media.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

QByteArray picture(QRgb colour)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

struct Client {
    qo::test::TempAppDir dir;
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    qo::test::RecordingMedia media;
    qo::test::HttpMediaServer http;
    SessionState session;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    RoomMediaState mediaState;
    RoomPictures pictures;
    QString caption;
    qo::SettingsStore store;
    LineDispatcher dispatcher{session, users, chat, store};
    std::unique_ptr<RoomLoader> loader;
    std::unique_ptr<HttpDownloads> downloads;
    std::unique_ptr<DownloadCompletion> completion;
    std::unique_ptr<RoomDefTags> tags;

    Client()
    {
        EXPECT_TRUE(http.start());
        session.serverName = "Test Server";
        session.serverAddress = "127.0.0.1";
        session.mediaPort = http.port();

        HttpDownloads::Hooks dh;
        dh.chat = &chat;
        dh.appDir = dir.path();
        dh.serverName = [this] { return session.serverName; };
        dh.done = [this](const HttpDownloads::Completed &c) { completion->done(c); };
        downloads = std::make_unique<HttpDownloads>(dh);
        auto requestMedia = [this](const QByteArray &file) {
            if (auto url = mediaAddress(session.mediaBaseUrl, session.serverAddress, session.mediaPort, file))
                downloads->get(*url, kindOfName(file), file);
        };

        RoomLoaderHooks lh;
        lh.chat = &chat;
        lh.sender = &sender;
        lh.room = &room;
        lh.media = &mediaState;
        lh.pictures = &pictures;
        lh.appDir = dir.path();
        lh.serverName = [this] { return session.serverName; };
        lh.settings = [] {
            RoomLoadSettings s;
            s.askDlWavs = false; // fetch without asking
            return s;
        };
        lh.requestMedia = requestMedia;
        lh.playWav = [this](const QString &p) { media.playWav(p); };
        lh.setCaption = [this](const QString &c) { caption = c; };
        loader = std::make_unique<RoomLoader>(lh);

        DownloadCompletionHooks ch;
        ch.chat = &chat;
        ch.room = &room;
        ch.users = &users;
        ch.media = &mediaState;
        ch.loader = loader.get();
        ch.appDir = dir.path();
        ch.playWav = [this](const QString &p) { media.playWav(p); };
        ch.roomImage = [this] { return &pictures.roomImage; };
        completion = std::make_unique<DownloadCompletion>(ch);

        RoomDefHooks rh;
        rh.chat = &chat;
        rh.sender = &sender;
        rh.users = &users;
        rh.local = &local;
        rh.room = &room;
        rh.media = &mediaState;
        rh.cacheFolder = dir.file("Cache");
        rh.appDir = dir.path();
        rh.after = [](int, std::function<void()> fn) { fn(); };
        rh.loadRoom = [this] { loader->loadRoom(); };
        tags = std::make_unique<RoomDefTags>(session, rh);
        tags->install(dispatcher);
    }
    void line(const QByteArray &tag, const QByteArray &payload)
    {
        dispatcher.processServerLine(qo::test::TestServer::frame(" ", tag, payload));
    }
    bool settle()
    {
        if (downloads->inFlight() == 0)
            return true;
        QEventLoop loop;
        bool done = false;
        QObject::connect(downloads.get(), &HttpDownloads::finishedAll, &loop, [&] { done = true; loop.quit(); });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return done;
    }
    // The head, parts and end the server sends for an uncached room.
    void sendDefinition()
    {
        // Eleven head fields, four empty web groups of five, flags and script, then the rest.
        line("[RMUL START]", "hall-1|Back.png|3||0|0|-1|-1|0|0|24|" + QByteArray(20, '|')
                                 + "NNNNNNNNNNNN|Owner|op|up|hello.wav|Great Hall");
        line("[RMULBIT005]", "hall-1|Back.png|");
        line("[RMULBIT011]", "hall-1|N|10|10|50|50|0|0|0|0|0|0|0|0|0|0|");
        line("[RMULBITEND]", "hall-1");
    }
};

TEST(RoomEntry, UncachedThenCachedRoom)
{
    Client c;
    c.http.serve("/Back.png", picture(0xFF204080));
    c.http.serve("/hello.wav", "RIFF....WAVE");
    c.sendDefinition();
    EXPECT_EQ(c.sender.taken(), QList<QByteArray>{"[REQUESTRMD]hall-1"});
    ASSERT_TRUE(c.settle());

    const QFileInfo cached(c.dir.file("Cache/hall-1.qor"));
    EXPECT_EQ(cached.size(), RoomRec::kSize);
    EXPECT_EQ(c.caption, "Test Server - Great Hall");
    ASSERT_EQ(c.pictures.roomImage.size(), QSize(64, 48));
    EXPECT_EQ(c.pictures.roomImage.pixel(10, 10), 0xFF204080u);
    EXPECT_EQ(c.pictures.spotImages[1].size(), QSize(64, 48)); // the spot picture shares the file
    EXPECT_EQ(c.media.played, QStringList{"wav hello.wav"});
    EXPECT_TRUE(QFileInfo::exists(c.dir.file("Media/Test_Server/Back.png")));

    // A second visit: loaded from the cache, nothing requested, nothing fetched again.
    c.media.played.clear();
    const int requests = c.http.requests.size();
    c.line("[ROOM-START]", "hall-1|Back.png|3");
    EXPECT_TRUE(c.sender.taken().isEmpty());
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.http.requests.size(), requests);
    EXPECT_EQ(c.media.played, QStringList{"wav hello.wav"});
}

TEST(RoomEntry, MissingMediaLeavesNoFileAndIsRequeuedOnce)
{
    Client c;
    c.http.serve("/Back.png", picture(0xFF204080)); // hello.wav is not on the server
    c.sendDefinition();
    ASSERT_TRUE(c.settle());
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Media/Test_Server/hello.wav")));
    EXPECT_TRUE(std::any_of(c.chat.lines.begin(), c.chat.lines.end(),
                            [](const QByteArray &l) { return l.startsWith("Error getting : hello.wav = ["); }));
    EXPECT_TRUE(c.media.played.isEmpty());
    ASSERT_EQ(c.downloads->rerequests().size(), 1u);
    EXPECT_EQ(c.downloads->takeRerequest(), QByteArray("hello.wav"));
    // The tick's re-request fails again: it is not queued a second time.
    c.downloads->get(*mediaAddress({}, "127.0.0.1", c.http.port(), "hello.wav"), DownloadKind::Media);
    ASSERT_TRUE(c.settle());
    EXPECT_TRUE(c.downloads->rerequests().empty());
}

} // namespace
