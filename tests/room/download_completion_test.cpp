// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/download_completion.h"

#include "avatars/record_file.h"
#include "room_family.h"
#include "support/fakes/table_arrivals.h"

#include <QBuffer>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// Each test sets up what the room, its users or the media state is waiting for, hands a finished
// download to the completion object, and checks the effects in the room's pictures, the chat, the
// sounds and the main tick's state. The expected names must be set before done() is called,
// because the download is matched against them at that moment. The last test covers the two helper
// functions for previews and profile colours directly.
QByteArray png(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// The played reference is bound to a member of the base class, which is constructed first.
struct Fixture : test::RoomFamily {
    QStringList &played = output.played;

    // Spelt in lower case, so that a picture for "Prop1" reaches the profile preview only if case
    // is ignored.
    Fixture() { windows.profileProp = "prop1"; }
    // Writes the bytes to disk before describing them, as completion works from the path. Prop
    // pictures go to the cache folder, everything else to the server's media folder. The result is
    // marked as successful; a test for failure clears ok itself.
    CompletedDownload file(const QByteArray &name, const QByteArray &bytes, DownloadKind kind = DownloadKind::Media)
    {
        const QString rel = kind == DownloadKind::PropPicture ? "Cache/" + QString(name) : "Media/Srv/" + QString(name);
        dir.write(rel, bytes);
        return {name, dir.file(rel), kind, QUrl("http://h/" + name), true, {}};
    }
};

// One download can fill several places: the room image and both spots get the same 30 by 20
// picture, although the names differ in case.
TEST(DownloadCompletion, OneFileMatchesSeveralSteps)
{
    Fixture f;
    f.room.setImage("room1.jpg");
    f.room.setImageName(3, "ROOM1.JPG");
    f.room.setImageName(9, "room1.jpg");
    f.completion.done(f.file("Room1.JPG", png({30, 20}, 0xFF112233)));
    EXPECT_EQ(f.pictures.roomImage.size(), QSize(30, 20));
    EXPECT_EQ(f.pictures.spotImages[3].size(), QSize(30, 20));
    EXPECT_EQ(f.pictures.spotImages[9].size(), QSize(30, 20));
    EXPECT_TRUE(f.chat.lines.contains("Downloaded: room1.jpg"));
}

TEST(DownloadCompletion, SoundsPendingAndArrival)
{
    Fixture f;
    f.mediaState.pendingWavFile = "Ding.wav";
    // The blanks and mixed case must not prevent the match with "ding.wav".
    f.room.setEnterSound(" ding.WAV ");
    f.completion.done(f.file("ding.wav", "RIFF"));
    EXPECT_EQ(f.played, (QStringList{"wav ding.wav", "wav ding.wav"})); // waiting sound, then arrival
    // Cleared so that the next checks see only sounds from later downloads.
    f.played.clear();
    f.room.setEnterSound("song.mp3");
    f.completion.done(f.file("song.mp3", "ID3"));
    EXPECT_TRUE(f.played.isEmpty()); // only ".mid" is MIDI
    f.room.setEnterSound("t.mid");
    f.completion.done(f.file("t.mid", "MThd"));
    EXPECT_EQ(f.played, QStringList{"mid t.mid"});
}

TEST(DownloadCompletion, FailedDownloadRunsNoStep)
{
    Fixture f;
    f.room.setImage("a.png");
    auto c = f.file("a.png", png({4, 4}, 0xFFFFFFFF));
    // The file is valid and its name matches the room image, so this flag alone keeps the steps
    // from running.
    c.ok = false;
    f.completion.done(c);
    EXPECT_TRUE(f.pictures.roomImage.isNull());
    EXPECT_TRUE(f.chat.lines.isEmpty());
}

TEST(DownloadCompletion, PropPictureUpdatesWearersCacheAndPreview)
{
    Fixture f;
    qo::avatars::PropRec prop;
    prop.setId("Prop1");
    // The stored record starts out transparent, so the opaque pixel read back later shows that the
    // picture was written into the cache.
    ASSERT_TRUE(qo::avatars::writeCachedProp(prop, nullptr, f.dir.file("Cache")));
    qo::test::TableArrivals arrivals(f.users);
    arrivals.add(EntryTag::UserInRoom, "Ann", "1,a");
    arrivals.add(EntryTag::UserInRoom, "Bob", "1,b");
    // The same prop sits in different slots of two users, which shows that all slots are searched;
    // "Other" must stay untouched.
    f.users[0].av.props[0].setId("Prop1");
    f.users[1].av.props[4].setId("Prop1");
    f.users[1].av.props[5].setId("Other");
    f.room.setAvCount(1);
    f.room.setRoomAvPropId(1, 1, "PROP1");
    auto c = f.file("[PROP]Prop1.png", png({300, 300}, 0xFF0000FF), DownloadKind::PropPicture); // clipped
    f.completion.done(c);
    EXPECT_EQ(f.users[0].av.props[0].pixel(10, 10).b, 255);
    // The last pixel of a 224 by 224 prop: the picture of 300 by 300 is cut to size, not refused.
    EXPECT_EQ(f.users[1].av.props[4].pixel(223, 223).b, 255);
    EXPECT_EQ(f.users[1].av.props[5].pixel(10, 10).b, 0);
    auto cached = qo::avatars::readCachedProp("Prop1", nullptr, f.dir.file("Cache"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->pixel(5, 5).a, 255);
    // The downloaded picture is removed once its pixels are in the cached record.
    EXPECT_FALSE(QFileInfo::exists(c.path));
    ASSERT_EQ(f.windows.previews.size(), 1);
    EXPECT_EQ(f.windows.previews[0].pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(f.pictures.propsStrip.pixel(28, 28), 0xFF0000FFu);
}

TEST(DownloadCompletion, InstallerIsNeverStarted)
{
    for (bool ok : {true, false}) {
        // A fresh fixture for each pass keeps the chat empty at the start: success adds two lines,
        // failure none.
        Fixture f;
        CompletedDownload c{"whatever.zip", f.dir.file("setupqo.exe"), DownloadKind::Installer,
                            QUrl("http://h/whatever.zip"), ok, {}};
        f.completion.done(c);
        EXPECT_EQ(f.chat.lines.size(), ok ? 2 : 0);
    }
}

// The movie plays when the settings allow it, the room script is marked for the main tick.
TEST(DownloadCompletion, MovieAndRoomScript)
{
    Fixture f;
    f.room.setMovie("intro.avi");
    f.room.setFlag(RoomFlag::Vid, true);
    f.room.setScript("Game");
    f.room.setName("Hall");
    // Starts as true to show that a new script file takes the ready state back.
    f.session.roomScriptReady = true;
    f.completion.done(f.file("intro.avi", "RIFF"));
    EXPECT_TRUE(f.player.moviePlaying());
    EXPECT_EQ(f.tick.videoStartCountdown, 10);
    EXPECT_EQ(f.windows.soundsPanelHeight, 128);
    f.completion.done(f.file("game.pas", "begin end."));
    EXPECT_FALSE(f.session.roomScriptReady);
    // The script is not loaded inside done(); the tick only receives the request with the script's
    // and the room's name.
    EXPECT_TRUE(f.tick.roomScriptLoadPending);
    EXPECT_EQ(f.tick.roomScriptName, "Game");
    EXPECT_EQ(f.tick.roomName, "Hall");

    Fixture off;
    off.settings.setChecked(qo::Setting::PlayMovies, false);
    off.room.setMovie("intro.avi");
    off.completion.done(off.file("intro.avi", "RIFF"));
    EXPECT_FALSE(off.player.moviePlaying());
    // The countdown keeps its idle value of -1 when movies are switched off.
    EXPECT_EQ(off.tick.videoStartCountdown, -1);
}

TEST(DownloadCompletion, PreviewAndProfileColour)
{
    qo::test::TempAppDir dir;
    qo::avatars::PropRec prop;
    prop.setId("P");
    prop.setPixel(3, 4, {10, 20, 30, 255}); // the rest stays transparent
    ASSERT_TRUE(qo::avatars::writeCachedProp(prop, nullptr, dir.file("Cache")));
    const auto img = loadPropPreview(dir.file("Cache/P.prp"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixel(3, 4), qRgba(10, 20, 30, 255));
    // Transparent pixels show the preview background in place of their own colour.
    EXPECT_EQ(img->pixel(0, 0), kPreviewBackground);
    EXPECT_FALSE(loadPropPreview(dir.file("Cache/none.prp")));
    // The first number is the lowest byte: 1 + 512 + 196608 = 197121. Numbers left out count as
    // zero, so "255" stays 255.
    EXPECT_EQ(profileTextColor("1,2,3"), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(profileTextColor("255"), 255);
}

} // namespace
