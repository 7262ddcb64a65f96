// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/media_player.h"

#include "support/fakes/recording_media.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::room;

namespace {

TEST(MediaPlayer, FormatSeconds)
{
    for (auto [s, text] : {std::pair{75, "01:15"}, {3725, "01:02:05"}, {59, "00:59"}, {3600, "01:00:00"}, {0, "00:00"}})
        EXPECT_EQ(formatSeconds(s), QByteArray(text)) << s;
}

struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    qo::test::RecordingMedia output;
    qo::connection::RoomRec room;
    qo::connection::RoomMediaState media;
    QList<QRect> placed;
    QList<QByteArray> rows;
    RoomMediaPlayer player{RoomMediaHooks{&chat, &sender, &room, &media, &output, nullptr,
                                          [this](const QRect &r) { placed.append(r); },
                                          [this] { return dir.file("Media/S"); },
                                          [this](const QByteArray &) { return rows; }, [](int b) { return b - 1; }, {}}};
};

TEST(MediaPlayer, RoomVideoTakesItsOwnSize)
{
    Fixture f;
    f.player.playRoomVideo(); // no movie: nothing
    EXPECT_TRUE(f.output.played.isEmpty());
    f.room.setMovie("Intro.avi");
    f.room.setMovieX(30);
    f.room.setMovieY(40);
    f.output.videoSize = {160, 120};
    f.player.playRoomVideo();
    EXPECT_EQ(f.output.played, QStringList{"video Intro.avi"});
    EXPECT_EQ(f.placed, QList<QRect>{QRect(30, 40, 160, 120)});
    EXPECT_TRUE(f.player.moviePlaying());
    f.media.currentMidiFile = "x.mid";
    f.player.stopRoomMedia();
    EXPECT_FALSE(f.player.moviePlaying());
    EXPECT_EQ(f.output.played.mid(1), (QStringList{"stop video", "stop mid"}));
}

TEST(MediaPlayer, RandomMp3OnlyFromTheGrid)
{
    Fixture f;
    f.player.sendRandomMp3("x");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_EQ(f.chat.lines.size(), 1);
    f.rows = {"a.mp3", "b.mp3"};
    f.player.sendRandomMp3({});
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[ROOMSPEACH];PLAYMP3 b.mp3"});
}

} // namespace
