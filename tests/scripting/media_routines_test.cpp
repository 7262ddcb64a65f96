// SPDX-License-Identifier: GPL-3.0-or-later
// The media, dimming and web area routines from a room script: the lines they send, what they ask
// of the room's media, the media names the validator refuses, where they redraw; and the links of
// a run carrying its origin to the room view.
#include "host_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qo;

namespace {

struct Case {
    const char *body;
    QByteArrayList sent;
    QStringList media; // the room media's record
    QByteArrayList log = {};
    int stops = 0;
    bool redraw = false;
};

} // namespace

class MediaRoutines : public test::HostFixture {
protected:
    MediaRoutines()
    {
        services->appDir = dir.path();
        session.serverName = "My Srv";
        QDir().mkpath(dir.filePath("Media/My_Srv"));
        QFile f(dir.filePath("Media/My_Srv/Ding.WAV"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void runCase(const Case &c)
    {
        SCOPED_TRACE(c.body);
        media.calls.clear();
        chat.lines.clear();
        room.stops = room.redraws = 0;
        ASSERT_TRUE(loadRoomScript(QByteArray("begin\n") + c.body + "\nend."));
        host->runRoomScript(4, "1", "Me", {});
        ASSERT_TRUE(idle());
        EXPECT_EQ(sender.taken(), c.sent);
        EXPECT_EQ(media.calls, c.media);
        EXPECT_EQ(chat.lines, c.log);
        EXPECT_EQ(room.stops, c.stops);
        EXPECT_EQ(room.redraws > 0, c.redraw);
    }
    QTemporaryDir dir;
};

TEST_F(MediaRoutines, EachSendsOrAsksTheRoomsMedia)
{
    const QString ding = dir.filePath("Media/My_Srv/Ding.WAV");
    for (const Case &c : {
             Case{"PlayWAV('d.wav'); PlayMP3('song.mp3');", {"[PLAY SOUND]d.wav", "[ROOMSPEACH];PLAYMP3 song.mp3"}, {}},
             Case{"PlayRandomMp3('rock');", {}, {"mp3 rock"}},
             Case{"PlayMid('a.mid');", {"[PLAY MIDI ]a.mid"}, {}},
             Case{"StartVideo;", {}, {}}, // the room has no movie
             Case{"RoomBrightness(300); RoomBrightness(-5); RoomBrightness(100);", {}, {"dim 255", "dim 0", "dim 100"}, {}, 0,
                  true},
             Case{"DeActivateBrowser(0); DeActivateBrowser(2); DeActivateBrowser(5);", {}, {"away 2"}},
             // Room media names are looked up without regard to case and played without waiting.
             Case{"PlayWAVLocal('ding.wav');", {}, {"wav " + ding}},
             Case{"PlayWAVLocal('../Qo.ini'); PlayWAVLocal('a:b'); PlayWAVLocal('');", {}, {},
                  {"Media name refused: ../Qo.ini", "Media name refused: a:b", "Media name refused: "}},
             // Present: nothing, no line. Missing: the line and the download. Refused: its line.
             Case{"DlButDontPlayMedia('DING.wav');", {}, {}},
             Case{"DlButDontPlayMedia('pic.jpg'); DlButDontPlayMedia('sub/pic.jpg');", {}, {"get pic.jpg"},
                  {"Requesting image: pic.jpg", "Media name refused: sub/pic.jpg"}},
         })
        runCase(c);

    media.midi = true;
    currentRoom.setMovie("film.mpg");
    runCase({"PlayMid('b.mid'); StartVideo;", {"[PLAY MIDI ]b.mid"}, {"video"}, {}, 1});
    sender.connected = false;
    runCase({"PlayWAV('d.wav');", {}, {}, {"[Room Script Runtime Error] : not connected in 0 at 2"}});
}

// GotoURL, GotoURLNumber and the local spot changes hand the room view their run's origin: a room
// run's event and marks, or a client script's, which is no room run.
TEST_F(MediaRoutines, LinksCarryTheirRunsOrigin)
{
    currentRoom.setUrl(3, "http://example.org/three");
    ASSERT_TRUE(loadRoomScript("begin GotoURL('http://example.org/'); GotoURLNumber(3); SetSpotToStateLocally(2, 1);"
                               " SetSpotsLocally('4,1|'); end."));
    host->runRoomScript(7, "data", "Bob", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.urls, (QByteArrayList{"http://example.org/", "http://example.org/three"}));
    ASSERT_EQ(room.origins.size(), 4u);
    for (const scripting::LinkOrigin &o : room.origins) {
        EXPECT_TRUE(o.roomRun);
        EXPECT_EQ(o.event, 7);
        EXPECT_EQ(o.marks, room.origins.front().marks) << "one run, one set of marks";
        ASSERT_NE(o.marks, nullptr);
    }

    room = {};
    host->runClientScript("begin GotoURL('http://example.org/'); SetSpotToStateLocally(2, 1); end.", {}, {}, {});
    ASSERT_TRUE(idle());
    ASSERT_EQ(room.origins.size(), 2u);
    EXPECT_FALSE(room.origins[0].roomRun);
    EXPECT_FALSE(room.origins[1].roomRun);
}
