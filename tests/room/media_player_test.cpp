// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/media_player.h"

#include "room_family.h"

#include <gtest/gtest.h>

using namespace qo::room;

namespace {

// The hours field appears from 3600 seconds on: 75 is 1 minute 15 and gives "01:15", while 3725 is
// 3600 + 2 * 60 + 5 and gives "01:02:05".
TEST(MediaPlayer, FormatSeconds)
{
    for (auto [s, text] : {std::pair{75, "01:15"}, {3725, "01:02:05"}, {59, "00:59"}, {3600, "01:00:00"}, {0, "00:00"}})
        EXPECT_EQ(formatSeconds(s), QByteArray(text)) << s;
}

using Fixture = test::RoomFamily;

TEST(MediaPlayer, RoomVideoTakesItsOwnSize)
{
    Fixture f;
    f.player.playRoomVideo(); // no movie: nothing
    EXPECT_TRUE(f.output.played.isEmpty());
    f.room.setMovie("Intro.avi");
    f.room.setMovieX(30);
    f.room.setMovieY(40);
    // The room supplies only the position; width and height come from the opened video, giving 160
    // by 120 at (30, 40).
    f.output.videoSize = {160, 120};
    f.player.playRoomVideo();
    EXPECT_EQ(f.output.played, QStringList{"video Intro.avi"});
    EXPECT_EQ(f.windows.moviePlaces, QList<QRect>{QRect(30, 40, 160, 120)});
    EXPECT_TRUE(f.player.moviePlaying());
    // Stopping the room media stops a MIDI file only if one is on record, so one is entered by
    // hand.
    f.mediaState.currentMidiFile = "x.mid";
    f.player.stopRoomMedia();
    EXPECT_FALSE(f.player.moviePlaying());
    EXPECT_EQ(f.output.played.mid(1), (QStringList{"stop video", "stop mid"}));
    EXPECT_EQ(f.windows.moviePlaces.last().x(), -1800); // out of view
}

TEST(MediaPlayer, MidiStopsTheOneThisClientStartedAndChimesWaitForTheMovie)
{
    Fixture f;
    f.player.playMidi("/m/a.mid");
    f.player.playMidi("/m/b.mid");
    f.player.playWav("/m/c.wav");
    // The second MIDI stops the first, but the first has nothing to stop, and a WAV leaves the
    // MIDI playing.
    EXPECT_EQ(f.output.played, (QStringList{"mid a.mid", "stop mid", "mid b.mid", "wav c.wav"}));
    EXPECT_EQ(f.mediaState.currentMidiFile, "/m/b.mid");
    EXPECT_EQ(f.mediaState.lastWavFile, "/m/c.wav");

    f.output.played.clear();
    f.dir.write("Enter.MID", "MThd");
    f.player.playChime("enter.mid"); // found without regard to case
    f.player.playChime("gone.mid");
    // From here the chimes are held back, first by the running movie and then by the setting. With
    // the missing file, that leaves one of four calls to play.
    f.player.setMoviePlaying(true);
    f.player.playChime("enter.mid");
    f.player.setMoviePlaying(false);
    f.settings.setChecked(qo::Setting::EnableChimesCheckBox, false);
    f.player.playChime("enter.mid");
    EXPECT_EQ(f.output.played, QStringList{"mid Enter.MID"});
}

TEST(MediaPlayer, RandomMp3OnlyFromTheRows)
{
    Fixture f;
    // With no rows there is no request, only a chat line naming the search text.
    EXPECT_FALSE(f.player.sendRandomMp3({}, "x"));
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"No MP3 found for: x"});
    // The fixed seed makes the draws repeatable, and 40 of them are enough to see both rows.
    QRandomGenerator random(7);
    QSet<QByteArray> sent;
    for (int i = 0; i < 40; ++i) {
        const auto request = f.player.sendRandomMp3({"a.mp3", "b.mp3"}, {}, random);
        ASSERT_TRUE(request);
        // The returned request is the text that was sent, without its tag. taken() also empties
        // the list, so each round sees its own line only.
        EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ROOMSPEACH]" + *request});
        sent.insert(*request);
    }
    EXPECT_EQ(sent, (QSet<QByteArray>{";PLAYMP3 a.mp3", ";PLAYMP3 b.mp3"}));
}

} // namespace
