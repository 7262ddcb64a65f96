// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/room_loader.h"

#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "room_family.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// Gives the bytes of a real picture file without touching the disk. The image's format decides
// what the PNG holds: ARGB32 is written with an alpha channel, RGB32 without one.
QByteArray encoded(const QImage &img, const char *format = "PNG")
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

// For the 32-bit formats the fill value is the stored pixel, alpha first, so 0x80FF0000 is red at
// about half opacity.
QImage solid(QImage::Format f, QRgb c, int w = 8, int h = 6)
{
    QImage img(w, h, f);
    img.fill(c);
    return img;
}

// Asking and downloading ticked for every kind of medium.
struct Fixture : test::RoomFamily {
    // These refer to the lists of the fakes in the base, which are built first, so they follow
    // what the loader does later.
    const QByteArrayList &requested = requests.requested;
    const QStringList &asked = prompts.asked;
    const QString &caption = windows.caption;

    Fixture()
    {
        // Just the download boxes are set here. The ask boxes keep their ticked defaults, so a
        // test that wants no question has to untick them.
        for (qo::Setting s : {qo::Setting::DLWavs, qo::Setting::DLMidis, qo::Setting::DLMovies})
            settings.setChecked(s, true);
        // The uid is what the loader goes by to notice that the room changed while a question was
        // open.
        room.setUid("r1");
        room.setName("Hall");
    }
    void answer(bool yes) { prompts.defaultYes = yes; }
    void media_(const QString &name, const QByteArray &bytes) { writeMedia(name, bytes); }
    QStringList played() const
    {
        QStringList names;
        // Drops the word before the first space and keeps the rest, so a name that has spaces
        // itself stays whole.
        for (const QString &p : output.played)
            names.append(p.section(' ', 1));
        return names;
    }
};

TEST(RoomLoader, EverythingLocalStartsNoDownload)
{
    Fixture f;
    f.media_("Back.JPG", encoded(solid(QImage::Format_RGB32, 0xFF336699, 20, 10), "JPG"));
    f.media_("glass.png", encoded(solid(QImage::Format_ARGB32, 0x80FF0000)));
    f.media_("flat.png", encoded(solid(QImage::Format_ARGB32, 0xFF00FF00)));
    f.media_("hi.wav", "RIFF");
    f.media_("ding.wav", "RIFF");
    // The spaces and the different case from Back.JPG on disk are deliberate: the name is trimmed
    // in the record, and the file is still found, so nothing is requested.
    f.room.setImage(" back.jpg ");
    f.room.setImageName(1, "glass.png");
    f.room.setImageName(2, "flat.png");
    f.room.setMediaName(1, "ding.wav");
    f.room.setEnterSound("hi.wav");
    // Loading puts each spot into its default state, so State is expected to read 3 afterwards.
    f.room.setSpotByte(4, SpotByte::DefaultState, 3);
    f.loader.loadRoom();
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_EQ(f.room.image(), "back.jpg");
    EXPECT_EQ(f.pictures.roomImage.size(), QSize(20, 10));
    const QColor bg = f.pictures.roomImage.pixelColor(5, 5);
    // JPEG is lossy, so the blue of 0x99 may come back a few steps off.
    EXPECT_NEAR(bg.blue(), 0x99, 8);
    EXPECT_EQ(qAlpha(f.pictures.spotImages[1].pixel(1, 1)), 0x80); // the alpha channel kept
    EXPECT_EQ(qAlpha(f.pictures.spotImages[2].pixel(1, 1)), 0xFF);
    // ding.wav belongs to a spot and is merely checked for; the enter sound is the one that plays
    // on arrival.
    EXPECT_EQ(f.played(), QStringList{"hi.wav"});
    EXPECT_EQ(f.room.spotByte(4, SpotByte::State), 3);
    EXPECT_EQ(f.caption, "Qo - Srv - Hall");
    EXPECT_EQ(f.history.entry(f.history.count()), "Hall");
    EXPECT_EQ(f.windows.builds, 1);
    EXPECT_EQ(f.windows.roomAvResets, 1);
    EXPECT_EQ(f.windows.soundsPanelHeight, 92);
    EXPECT_FALSE(f.windows.viewAvsButton);
    EXPECT_EQ(f.webView.log, QByteArrayList{"hide all"}); // web spots not allowed
    // The frame shows the loaded background, centred.
    f.frame.compose(qo::room::FrameSettings{});
    // A 20 by 10 picture centred on the 1014 by 694 frame covers x 497 to 516 and y 342 to 351, so
    // (507, 347) lies inside it.
    EXPECT_NEAR(qBlue(f.frame.workImage().pixel(507, 347)), 0x99, 8);
}

TEST(RoomLoader, MissingFilesAreRequestedOnceAndZeroMeansNone)
{
    Fixture f;
    // Sounds are still downloaded but without a question, so m.wav is requested straight away.
    f.settings.setChecked(qo::Setting::AskDLWavs, false);
    f.media_("empty.png", "");
    f.room.setImage("bg.jpg");
    f.room.setImageName(1, "0");
    f.room.setImageName(2, "spot.png");
    f.room.setImageName(3, "Spot.PNG"); // the same name: one request
    f.room.setImageName(4, "empty.png"); // existing and empty: left alone
    // A name that would lead out of the media folder is refused with a chat line and never reaches
    // the requests.
    f.room.setImageName(5, "../evil.png");
    f.room.setMediaName(1, "0");
    f.room.setMediaName(2, "m.wav");
    f.room.setEnterSound("0");
    f.loader.loadRoom();
    // The order counts too: the background first, then spot pictures, then spot media.
    EXPECT_EQ(f.requested, (QList<QByteArray>{"bg.jpg", "spot.png", "m.wav"}));
    EXPECT_TRUE(f.chat.lines.contains("Requesting image: bg.jpg"));
    EXPECT_TRUE(f.chat.lines.contains("Requesting spot image: spot.png"));
    EXPECT_TRUE(f.chat.lines.contains("Requesting spot Media: m.wav"));
    EXPECT_TRUE(f.chat.lines.contains("Refused media file name: ../evil.png"));
    // "0" is wiped from the record rather than just skipped, so later readers of the record find
    // no name.
    EXPECT_EQ(f.room.imageName(1), "");
    EXPECT_EQ(f.room.mediaName(1), "");
    EXPECT_EQ(f.room.enterSound(), "");
}

TEST(RoomLoader, WhileAskIsTickedTheAnswerDecides)
{
    for (bool answer : {false, true}) {
        Fixture f; // ask and download both ticked, the defaults
        f.answer(answer);
        f.room.setMediaName(1, "a.wav");
        // The same file as a.wav once case is ignored, and the enter sound names it a third time.
        // Three uses must give one question, and a "no" must hold for all of them.
        f.room.setMediaName(2, "A.WAV");
        f.room.setEnterSound("a.wav");
        f.loader.loadRoom();
        EXPECT_EQ(f.asked.size(), 1) << answer; // once per name and load
        EXPECT_EQ(f.requested.size(), answer ? 1 : 0);
    }
    // With both boxes off, missing sounds are neither asked about nor fetched.
    Fixture off;
    off.settings.setChecked(qo::Setting::AskDLWavs, false);
    off.settings.setChecked(qo::Setting::DLWavs, false);
    off.room.setMediaName(1, "a.wav");
    off.room.setEnterSound("b.wav");
    off.loader.loadRoom();
    EXPECT_TRUE(off.asked.isEmpty());
    EXPECT_TRUE(off.requested.isEmpty());
}

// The room changes while its question is open: the answer is dropped and the load stops.
struct MovingPrompts : qo::test::ScriptedPrompts {
    explicit MovingPrompts(RoomRec &r) : room(r) {}
    bool askYesNo(const QString &) override
    {
        // Changes the room and then still says yes, so the test shows that even a yes is dropped
        // once the uid differs.
        room.setUid("other");
        return true;
    }
    RoomRec &room;
};

TEST(RoomLoader, RoomChangedDuringAQuestionEndsTheLoad)
{
    Fixture f;
    MovingPrompts prompts(f.room);
    // The fixture's own loader is tied to the scripted prompts, so a second one is built over the
    // same state with these prompts.
    RoomLoader loader(f.ctx, f.player, f.requests, f.pictures, f.frame, f.history, f.webSpots, prompts, f.windows);
    f.room.setMediaName(1, "a.wav");
    f.room.setMovie("m.avi");
    loader.loadRoom();
    EXPECT_TRUE(f.requested.isEmpty());
    // The caption and the history entry come after the questions, so finding both empty shows the
    // load stopped instead of just skipping one file.
    EXPECT_TRUE(f.caption.isEmpty());
    EXPECT_EQ(f.history.count(), 0);
}

TEST(RoomLoader, RoomAvStripAndPropRequests)
{
    Fixture f;
    qo::avatars::PropRec prop;
    prop.setId("CACHED1");
    prop.fillPlanes({255, 0, 0, 255});
    // Puts the prop in the disk cache, where the loader should find it without asking the server.
    ASSERT_TRUE(qo::avatars::writeCachedProp(prop, nullptr, f.dir.file("Cache")));
    f.room.setAvCount(20);
    f.room.setRoomAvPropId(1, 1, "MISSING");
    f.room.setRoomAvPropId(17, 1, "CACHED1");
    f.room.setRoomAvPropId(18, 1, "../x");
    f.room.setFlag(RoomFlag::PropRoom, true);
    f.loader.loadRoom();
    EXPECT_TRUE(f.windows.viewAvsButton);
    // One request for the one prop that is neither cached nor badly named: CACHED1 comes from disk
    // and ../x is not asked for.
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[SNDPRPTOME]Prop Room Prop|||-1,MISSING"});
    ASSERT_EQ(f.pictures.propsStrip.size(), QSize(896, 112));
    // The strip holds 16 cells of 56 pixels in each of two rows (896 / 16 and 112 / 2). y 80 falls
    // in the second row and x 20 in its first column, which makes it cell 17.
    EXPECT_EQ(f.pictures.propsStrip.pixel(20, 80), 0xFFFF0000u); // cell 17: second row, first column
    // Cell 1, whose prop is still missing, stays black.
    EXPECT_EQ(f.pictures.propsStrip.pixel(20, 20), 0xFF000000u);
}

TEST(RoomLoader, ScriptIsFetchedAfreshAndHistoryKeeps32SinceTheConnect)
{
    Fixture f;
    f.room.setScript("game");
    // Both flags are set as if left over from the room before, so the load has to clear them.
    f.session.roomScriptReady = true;
    f.tick.roomScriptLoadPending = true;
    // An old copy on disk must be deleted and the script requested again, or the room would run a
    // stale script.
    f.media_("game.pas", "old");
    f.loader.loadRoom();
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("Media/Srv/game.pas")));
    EXPECT_EQ(f.requested, QList<QByteArray>{"game.pas"});
    EXPECT_FALSE(f.session.roomScriptReady);
    EXPECT_FALSE(f.tick.roomScriptLoadPending);
    for (int i = 0; i < 40; ++i) {
        f.room.setName("R" + QByteArray::number(i));
        f.loader.loadRoom();
    }
    EXPECT_EQ(f.history.count(), 32);
    // The first load entered Hall, so there are 41 arrivals for 32 places. Hall and R0 to R7 drop
    // out, leaving R8 as the oldest.
    EXPECT_EQ(f.history.entry(1), "R8");
    EXPECT_EQ(f.history.entry(32), "R39");
    // A new connect starts the history afresh.
    ++f.session.connectGeneration;
    f.room.setName("After");
    f.loader.loadRoom();
    EXPECT_EQ(f.history.count(), 1);
    EXPECT_EQ(f.history.entry(1), "After");
}

TEST(RoomLoader, EachBuildTellsTheScriptHostAndARefusedScriptNameIsNotFetched)
{
    Fixture f;
    f.room.setScript("../x");
    f.loader.loadRoom();
    // The build is counted although the script name was refused.
    EXPECT_EQ(f.windows.builds, 1);
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_TRUE(f.chat.lines.contains("Room script name refused: ../x"));
    f.room.setScript("");
    f.loader.loadRoom();
    EXPECT_EQ(f.windows.builds, 2);
}

// A room without a script runs the local arrival script with the room's name and mine.
TEST(RoomLoader, ArrivalScriptAndMovie)
{
    Fixture f;
    // The room names no script, so this file's text is run instead, and the recorded call ends
    // with the room's name and the user's own.
    f.dir.write("Scripts/ArriveRoom.pas", "begin end.");
    f.room.setMovie("m.avi");
    f.room.setFlag(RoomFlag::Vid, true);
    f.media_("m.avi", "RIFF");
    f.loader.loadRoom();
    EXPECT_EQ(f.scripts.calls, QByteArrayList{"client begin end. Hall Me"});
    EXPECT_TRUE(f.player.moviePlaying());
    EXPECT_EQ(f.tick.videoStartCountdown, 10);
    // The panel is 36 taller than the 92 of a room without a movie.
    EXPECT_EQ(f.windows.soundsPanelHeight, 128);
}

// With web spots allowed the room's four are placed and loaded; the check follows the server.
TEST(RoomLoader, WebSpotsOfATrustedServer)
{
    Fixture f;
    f.windows.trusted = true;
    f.session.serverAddress = "chat.example";
    f.resolver.table = {{"chat.example", {QHostAddress("10.0.0.5")}}};
    f.room.setWebUrl(1, "http://chat.example/page");
    for (WebCoord c : {WebCoord::X, WebCoord::Y, WebCoord::W, WebCoord::H})
        f.room.setWebCoord(1, c, 10);
    f.loader.loadRoom();
    EXPECT_TRUE(f.webView.log.contains("browser 1 10,10 10x10"));
    EXPECT_TRUE(f.webView.log.contains("go 1 http://chat.example/page")); // the server's own network
}

TEST(RoomLoader, PngTransparencyFromTheChunks)
{
    EXPECT_EQ(pngTransparency(encoded(solid(QImage::Format_ARGB32, 0x80FF0000))), PngTransparency::AlphaChannel);
    EXPECT_EQ(pngTransparency(encoded(solid(QImage::Format_RGB32, 0xFF00FF00))), PngTransparency::None);
    QImage indexed(4, 4, QImage::Format_Indexed8);
    // The transparent first entry makes the writer add a transparency chunk. Filling with entry 1
    // leaves no see-through pixel, so the result must come from the chunks and not from the
    // pixels.
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
    indexed.fill(1);
    EXPECT_EQ(pngTransparency(encoded(indexed)), PngTransparency::SingleColour);
    EXPECT_EQ(pngTransparency("GIF89a"), PngTransparency::NotPng);
    // A valid 8-byte signature followed by nonsense: the first chunk's length reads as 0xFFFFFFFF,
    // far beyond the data, and the scan must end there with None.
    EXPECT_EQ(pngTransparency(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\xff')), PngTransparency::None);
    QByteArray error;
    // A file that can't be read gives no picture and fills in the error text.
    EXPECT_FALSE(loadSpotPicture("/nonexistent/x.png", "x.png", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
