// SPDX-License-Identifier: GPL-3.0-or-later
// Entering a room end to end below the window: definition lines as the server frames them, the
// cache, LoadRoom, HTTP downloads from a loopback media server and their completion, wired the way
// the composition root wires them.
#include "connection/paced_schedule.h"
#include "connection/room_def_tags.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/room_loader.h"

#include "http_media_server.h"
#include "room_family.h"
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

// The room family with the real downloads from a loopback media server: the room load asks them
// for its files, their completion paints and plays, and the definition tags load the room.
struct Client : test::RoomFamily {
    struct Actions : RoomDefActions {
        explicit Actions(Client &client) : c(client) {}
        void loadRoom() override { c.entry.loadRoom(); }
        void setSpotStateFromServer(int spot, int state) override { c.spots.setSpotStateFromServer(spot, state); }
        void setSpotsLocally(QByteArrayView) override {}
        void setSpotDelaysLocally(QByteArrayView) override {}
        void clearUserSprite(int, QByteArrayView) override {}
        void clearUserSprites(QByteArrayView) override {}
        void fillRoomEditor(const RoomEditFields &) override {}
        void placeLockIcons(LockIconPlaces) override {}
        Client &c;
    };
    struct Transfers : TransferDisplay {
        void setGauge(int, bool) override {}
        void setGaugeMaximum(int) override {}
        void setStatus(const QByteArray &) override {}
    };

    qo::test::HttpMediaServer http;
    HttpDownloads downloads{ctx, completion};
    RoomLoader entry{ctx, player, downloads, pictures, frame, history, webSpots, prompts, windows};
    Actions actions{*this};
    Transfers transfers;
    LineDispatcher dispatcher{ctx};
    RoomDefTags tags{ctx, mediaState, media, view, prompts, transfers, actions};

    Client() : RoomFamily("Test Server")
    {
        EXPECT_TRUE(http.start());
        session.serverAddress = "127.0.0.1";
        session.mediaPort = http.port();
        settings.setChecked(qo::Setting::AskDLWavs, false); // fetch without asking
        settings.setChecked(qo::Setting::DLWavs, true);
        tags.install(dispatcher);
    }
    void line(const QByteArray &tag, const QByteArray &payload)
    {
        dispatcher.processServerLine(qo::test::TestServer::frame(" ", tag, payload));
    }
    bool settle()
    {
        if (downloads.inFlight() == 0)
            return true;
        QEventLoop loop;
        bool done = false;
        QObject::connect(&downloads, &HttpDownloads::finishedAll, &loop, [&] { done = true; loop.quit(); });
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
    EXPECT_EQ(c.windows.caption, "Qo - Test Server - Great Hall");
    ASSERT_EQ(c.pictures.roomImage.size(), QSize(64, 48));
    EXPECT_EQ(c.pictures.roomImage.pixel(10, 10), 0xFF204080u);
    EXPECT_EQ(c.pictures.spotImages[1].size(), QSize(64, 48)); // the spot picture shares the file
    EXPECT_EQ(c.output.played, QStringList{"wav hello.wav"});
    EXPECT_TRUE(QFileInfo::exists(c.dir.file("Media/Test_Server/Back.png")));

    // A second visit: loaded from the cache, nothing requested, nothing fetched again.
    c.output.played.clear();
    const int requests = c.http.requests.size();
    c.line("[ROOM-START]", "hall-1|Back.png|3");
    EXPECT_TRUE(c.sender.taken().isEmpty());
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.http.requests.size(), requests);
    EXPECT_EQ(c.output.played, QStringList{"wav hello.wav"});
}

// The server answers 404 for the arrival sound: no file, one line, and no second request, since
// the server would give the same answer.
TEST(RoomEntry, MissingMediaLeavesNoFileAndIsNotAskedForAgain)
{
    Client c;
    c.http.serve("/Back.png", picture(0xFF204080)); // hello.wav is not on the server
    c.sendDefinition();
    ASSERT_TRUE(c.settle());
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Media/Test_Server/hello.wav")));
    EXPECT_TRUE(std::any_of(c.chat.lines.begin(), c.chat.lines.end(),
                            [](const QByteArray &l) { return l.startsWith("Error getting : hello.wav = ["); }));
    EXPECT_TRUE(c.output.played.isEmpty());
    EXPECT_TRUE(c.downloads.rerequests().empty());
    EXPECT_EQ(c.http.requests.count("/hello.wav"), 1);
}

} // namespace
