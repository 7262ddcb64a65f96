// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's players in the running client on a machine without a sound device: every kind of
// sound the client plays (a room's arrival WAV, "[PLAY SOUND]", "[PLAY MIDI ]", the enter chime,
// the room movie's sound track, a song the room asks for) leaves the client running, and the
// chat log says "No sound output: " with the reason once.
#include "running_client.h"

#include "app/client_parts.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

constexpr char kNoSound[] = "No sound output: ";

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// Half a second of a 440 Hz tone: RIFF/WAVE, PCM, mono, 16-bit little-endian, 8000 Hz.
QByteArray toneWav()
{
    constexpr int rate = 8000, samples = rate / 2;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }; // little-endian host
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    return "RIFF" + u32(36 + pcm.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2)
           + u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

// A standard MIDI file, format 0, one track: middle C for a quarter note, then the end of track.
QByteArray noteMidi()
{
    const QByteArray track("\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00", 12);
    return QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + char(track.size()) + track;
}

// Every player the desktop output has made is past the start of its medium, or done with it: the
// back end has begun to render what would reach a sound device.
bool playersUnderWay(app::Client &client)
{
    const auto players = client.parts().desktopOutput.findChildren<QMediaPlayer *>();
    return std::all_of(players.begin(), players.end(), [](QMediaPlayer *p) {
        const auto s = p->mediaStatus();
        return p->position() > 0 || p->playbackState() == QMediaPlayer::StoppedState || s == QMediaPlayer::EndOfMedia
               || s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::NoMedia;
    });
}

// Signs on, enters a room whose arrival sound is a WAV and whose movie (a WAV too, so that the
// movie has a sound track) starts at once, then has the server ask for a WAV, a MIDI, the enter
// chime and a song. Answers the round trip afterwards.
void playEverySound(RunningClient &c)
{
    c.settings = "PLAYMP3S ON\r\n";
    const QString media = QStringLiteral("Media/Loopback_Test_Server/");
    c.dir.write(media + "arrive.wav", toneWav());
    c.dir.write(media + "movie.wav", toneWav());
    c.dir.write(media + "ding.wav", toneWav());
    c.dir.write(media + "tune.mid", noteMidi());
    c.dir.write("ENTERRM.MID", noteMidi());
    c.dir.write("songs/Song.mp3", toneWav()); // the back end reads the content, not the name
    c.dir.write("MP3Dirs.txt", c.dir.file("songs").toUtf8() + "/\r\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;

    // Head: UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|Access|Max|, the four
    // web groups, twelve flags (the eleventh: the movie plays), owner, passwords, sound, name.
    QByteArray head = "sound1||7|movie.wav|0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNYN|Owner|opw|upw|arrive.wav|The Sound Room";
    server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(server, "[REQUESTRMD]sound1"));
    server.inject(" ", "[RMULBITEND]", "sound1");
    // The arrival sound plays as the room loads, which sets the movie's countdown; the main tick
    // starts the movie when it runs out.
    const connection::RoomMediaState &played = c.client->parts().media;
    ASSERT_TRUE(waitUntil([&] { return played.lastWavFile == c.dir.file(media + "arrive.wav"); }))
        << played.lastWavFile.toStdString();
    ASSERT_TRUE(waitUntil([&] { return c.client->parts().context->tick.videoStartCountdown == -1; }));

    server.inject("Bob", "[PLAY SOUND]", "ding.wav");
    server.inject("Bob", "[PLAY MIDI ]", "tune.mid");
    server.inject("Ann", "[ENTERED RM]", "7,IDAnn");
    server.inject("Bob", "[ROOMSPEACH]", ";PLAYMP3 Song.mp3");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(c.logged(QStringLiteral("Bob: ;PLAYWAV ding.wav")));
    EXPECT_TRUE(c.logged(QStringLiteral("Bob: ;PLAYMIDI tune.mid")));
    EXPECT_TRUE(c.logged(QStringLiteral("Ann has just entered the room.")));
    EXPECT_EQ(played.lastWavFile, c.dir.file(media + "ding.wav"));
    EXPECT_EQ(played.currentMidiFile, c.dir.file(media + "tune.mid"));

    // Whatever the players were handed has reached the back end, and the client still answers.
    EXPECT_TRUE(waitUntil([&] { return playersUnderWay(*c.client); }));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
}

int noSoundLines(const RunningClient &c)
{
    return int(c.log->toPlainText().count(QLatin1String(kNoSound)));
}

} // namespace

// With the desktop's own device check: on a machine without a sound device (as CI machines are)
// every sound is skipped with one line; where a device is found, the sounds play and no line is
// written.
TEST(SoundOutputE2e, EverySoundWithTheDesktopsDeviceCheckLeavesTheClientRunning)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(playEverySound(c));
    if (QMediaDevices::audioOutputs().isEmpty() || QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_EQ(noSoundLines(c), 1);
        EXPECT_TRUE(c.logged(QStringLiteral("No sound output: no audio output device")));
    } else {
        EXPECT_EQ(noSoundLines(c), 0) << "a sound device is present: "
                                      << QMediaDevices::defaultAudioOutput().description().toStdString();
    }
}

// The device check told there is none, as on a machine without a sound card even where this one
// has a device: the same sounds, the client goes on, one line with the check's reason.
TEST(SoundOutputE2e, EverySoundWithoutADeviceLogsOneLineAndTheClientGoesOn)
{
    RunningClient c;
    int checks = 0;
    c.adjustOptions = [&checks](app::ClientOptions &o) {
        o.soundOutputCheck = [&checks] {
            ++checks;
            return std::optional<QString>(QStringLiteral("the test has none"));
        };
    };
    ASSERT_NO_FATAL_FAILURE(playEverySound(c));
    EXPECT_GE(checks, 4); // the arrival WAV, the movie, "[PLAY SOUND]" and the song
    EXPECT_EQ(noSoundLines(c), 1);
    EXPECT_TRUE(c.logged(QStringLiteral("No sound output: the test has none")));
}
