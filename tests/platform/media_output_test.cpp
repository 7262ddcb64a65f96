// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modules/fluid_midi.h"
#include "platform/modules/qt_media_output.h"

#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace qo::platform;

namespace {

TEST(MediaOutput, MissingWavBeepsAndStopsAreSafe)
{
    qo::test::RecordingChatLog chat;
    QtMediaOutput out(chat);
    int beeps = 0;
    out.beep = [&beeps] { ++beeps; };
    out.playWav("/nonexistent/ding.wav");
    EXPECT_EQ(beeps, 1);
    out.stopWav();
    out.stopMidi();
    out.stopVideo();
}

// A movie of 4 frames, 32 x 16, in the plain YUV4MPEG2 stream format.
QByteArray tinyMovie()
{
    QByteArray out = "YUV4MPEG2 W32 H16 F20:1 Ip A1:1 C420jpeg\n";
    for (int f = 0; f < 4; ++f) {
        out += "FRAME\n";
        out += QByteArray(32 * 16, char(40 + 50 * f));
        out += QByteArray(2 * 16 * 8, char(128));
    }
    return out;
}

// The movie player reports the movie's own size once and, with auto-rewind, plays it again from
// the start at its end until it is stopped. The FFmpeg back end reads the stream without plugins.
TEST(MediaOutput, MovieReportsItsSizeOnceAndRewindsUntilStopped)
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qo::test::TempAppDir dir;
    dir.write("tiny.y4m", tinyMovie());
    qo::test::RecordingChatLog chat;
    QtMediaOutput out(chat);
    QVideoSink sink;
    QList<QSize> sizes;
    int frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&frames] { ++frames; });
    out.playVideo(dir.file("tiny.y4m"), &sink, [&sizes](QSize s) { sizes.append(s); });
    EXPECT_TRUE(qo::test::waitUntil([&] { return frames > 8; }, 15000)) << frames << " frames"; // past the end
    EXPECT_EQ(sizes, QList<QSize>{QSize(32, 16)});
    out.stopVideo();
    qo::test::waitUntil([] { return false; }, 200);
    const int stopped = frames;
    qo::test::waitUntil([] { return false; }, 400);
    EXPECT_EQ(frames, stopped);
}

// Without a sound device no player gets an audio output (the back end's audio thread crashes on
// one): the WAV and the song are skipped, the movie plays its pictures alone, and one chat line
// gives the check's reason however many sounds were asked for.
TEST(MediaOutput, WithoutASoundDeviceNothingGetsAnAudioOutputAndOneLineSaysWhy)
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qo::test::TempAppDir dir;
    dir.write("tiny.y4m", tinyMovie());
    dir.write("ding.wav", "RIFF");
    qo::test::RecordingChatLog chat;
    int checks = 0;
    QtMediaOutput out(chat, [&checks] {
        ++checks;
        return std::optional<QString>(QStringLiteral("no device here"));
    });
    out.beep = [] {};
    QVideoSink sink;
    int frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&frames] { ++frames; });
    for (int i = 0; i < 2; ++i) {
        out.playWav(dir.file("ding.wav"));
        out.playSong(dir.file("ding.wav"));
        out.playVideo(dir.file("tiny.y4m"), &sink, {});
    }
    EXPECT_EQ(checks, 6); // asked before every sound: a device may come or go meanwhile
    EXPECT_TRUE(qo::test::waitUntil([&] { return frames > 0; }, 15000));
    out.stopVideo();
    EXPECT_TRUE(out.findChildren<QAudioOutput *>().isEmpty());
    const auto players = out.findChildren<QMediaPlayer *>();
    EXPECT_EQ(players.size(), 1); // the movie's; the WAV and the song never made theirs
    EXPECT_EQ(chat.lines, QList<QByteArray>{"No sound output: no device here"});
}

TEST(FluidMidi, RefusesWhatIsNoMidiFile)
{
    qo::test::TempAppDir dir;
    dir.write("fake.mid", "not midi; rm -rf /");
    FluidMidi midi;
    QString error;
    EXPECT_FALSE(midi.play(dir.file("fake.mid"), &error));
    EXPECT_TRUE(error.contains("not a MIDI file"));
    EXPECT_FALSE(midi.playing());
    FluidMidi noFont("/nonexistent/font.sf2");
    // A real header with no sound font: the synthesiser reports why it cannot start.
    dir.write("ok.mid", QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26));
    EXPECT_FALSE(noFont.play(dir.file("ok.mid"), &error));
    EXPECT_TRUE(error.contains("sound font"));
}

} // namespace
