// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fluid_midi.h"
#include "platform/qt_media_output.h"

#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::platform;

namespace {

TEST(MediaOutput, MissingWavBeepsAndStopsAreSafe)
{
    QtMediaOutput out;
    int beeps = 0;
    out.beep = [&beeps] { ++beeps; };
    out.playWav("/nonexistent/ding.wav");
    EXPECT_EQ(beeps, 1);
    out.stopWav();
    out.stopMidi();
    out.stopVideo();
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
