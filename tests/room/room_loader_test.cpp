// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/room_loader.h"

#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

QByteArray encoded(const QImage &img, const char *format = "PNG")
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

QImage solid(QImage::Format f, QRgb c, int w = 8, int h = 6)
{
    QImage img(w, h, f);
    img.fill(c);
    return img;
}

struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    RoomRec room;
    RoomMediaState media;
    RoomPictures pictures;
    RoomLoadSettings settings;
    bool answer = false;
    QList<QByteArray> requested, asked, played;
    QString caption;
    std::unique_ptr<RoomLoader> loader;

    Fixture()
    {
        RoomLoaderHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.room = &room;
        h.media = &media;
        h.pictures = &pictures;
        h.appDir = dir.path();
        h.serverName = [] { return QByteArray("Srv"); };
        h.myName = [] { return QByteArray("Me"); };
        h.settings = [this] { return settings; };
        h.askYesNo = [this](const QString &q) { asked.append(q.toLatin1()); return answer; };
        h.requestMedia = [this](const QByteArray &f) { requested.append(f); };
        h.playWav = [this](const QString &p) { played.append(QFileInfo(p).fileName().toLatin1()); };
        h.setCaption = [this](const QString &c) { caption = c; };
        h.captionPrefix = [] { return QByteArray("Qo - "); };
        loader = std::make_unique<RoomLoader>(h);
        room.setUid("r1");
        room.setName("Hall");
    }
    void media_(const QString &name, const QByteArray &bytes) { dir.write("Media/Srv/" + name, bytes); }
};

TEST(RoomLoader, EverythingLocalStartsNoDownload)
{
    Fixture f;
    f.media_("Back.JPG", encoded(solid(QImage::Format_RGB32, 0xFF336699, 20, 10), "JPG"));
    f.media_("glass.png", encoded(solid(QImage::Format_ARGB32, 0x80FF0000)));
    f.media_("flat.png", encoded(solid(QImage::Format_ARGB32, 0xFF00FF00)));
    f.media_("hi.wav", "RIFF");
    f.media_("ding.wav", "RIFF");
    f.room.setImage(" back.jpg ");
    f.room.setImageName(1, "glass.png");
    f.room.setImageName(2, "flat.png");
    f.room.setMediaName(1, "ding.wav");
    f.room.setEnterSound("hi.wav");
    f.room.setSpotByte(4, SpotByte::DefaultState, 3);
    f.loader->loadRoom();
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_EQ(f.room.image(), "back.jpg");
    EXPECT_EQ(f.pictures.roomImage.size(), QSize(20, 10));
    const QColor bg = f.pictures.roomImage.pixelColor(5, 5);
    EXPECT_NEAR(bg.blue(), 0x99, 8);
    EXPECT_EQ(qAlpha(f.pictures.spotImages[1].pixel(1, 1)), 0x80); // the alpha channel kept
    EXPECT_EQ(qAlpha(f.pictures.spotImages[2].pixel(1, 1)), 0xFF);
    EXPECT_EQ(f.played, QList<QByteArray>{"hi.wav"});
    EXPECT_EQ(f.room.spotByte(4, SpotByte::State), 3);
    EXPECT_EQ(f.caption, "Qo - Srv - Hall");
    EXPECT_EQ(f.loader->roomHistory().back(), "Hall");
}

TEST(RoomLoader, MissingFilesAreRequestedOnceAndZeroMeansNone)
{
    Fixture f;
    f.settings.askDlWavs = false;
    f.media_("empty.png", "");
    f.room.setImage("bg.jpg");
    f.room.setImageName(1, "0");
    f.room.setImageName(2, "spot.png");
    f.room.setImageName(3, "Spot.PNG"); // the same name: one request
    f.room.setImageName(4, "empty.png"); // existing and empty: left alone
    f.room.setImageName(5, "../evil.png");
    f.room.setMediaName(1, "0");
    f.room.setMediaName(2, "m.wav");
    f.room.setEnterSound("0");
    f.loader->loadRoom();
    EXPECT_EQ(f.requested, (QList<QByteArray>{"bg.jpg", "spot.png", "m.wav"}));
    EXPECT_TRUE(f.chat.lines.contains("Requesting image: bg.jpg"));
    EXPECT_TRUE(f.chat.lines.contains("Requesting spot image: spot.png"));
    EXPECT_TRUE(f.chat.lines.contains("Requesting spot Media: m.wav"));
    EXPECT_TRUE(f.chat.lines.contains("Refused media file name: ../evil.png"));
    EXPECT_EQ(f.room.imageName(1), "");
    EXPECT_EQ(f.room.mediaName(1), "");
    EXPECT_EQ(f.room.enterSound(), "");
}

TEST(RoomLoader, WhileAskIsTickedTheAnswerDecides)
{
    for (bool answer : {false, true}) {
        Fixture f; // ask and download both ticked, the defaults
        f.answer = answer;
        f.room.setMediaName(1, "a.wav");
        f.room.setMediaName(2, "A.WAV");
        f.room.setEnterSound("a.wav");
        f.loader->loadRoom();
        EXPECT_EQ(f.asked.size(), 1) << answer; // once per name and load
        EXPECT_EQ(f.requested.size(), answer ? 1 : 0);
    }
    Fixture off;
    off.settings.askDlWavs = off.settings.dlWavs = false;
    off.room.setMediaName(1, "a.wav");
    off.room.setEnterSound("b.wav");
    off.loader->loadRoom();
    EXPECT_TRUE(off.asked.isEmpty());
    EXPECT_TRUE(off.requested.isEmpty());
}

TEST(RoomLoader, RoomChangedDuringAQuestionEndsTheLoad)
{
    Fixture f;
    f.room.setMediaName(1, "a.wav");
    f.room.setMovie("m.avi");
    f.loader->hooks().askYesNo = [&f](const QString &) {
        f.room.setUid("other");
        return true;
    };
    f.loader->loadRoom();
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_TRUE(f.caption.isEmpty());
}

TEST(RoomLoader, RoomAvStripAndPropRequests)
{
    Fixture f;
    qo::avatars::PropRec prop;
    prop.setId("CACHED1");
    prop.fillPlanes({255, 0, 0, 255});
    ASSERT_TRUE(qo::avatars::writeCachedProp(prop, nullptr, f.dir.file("Cache")));
    f.room.setAvCount(20);
    f.room.setRoomAvPropId(1, 1, "MISSING");
    f.room.setRoomAvPropId(17, 1, "CACHED1");
    f.room.setRoomAvPropId(18, 1, "../x");
    f.loader->loadRoom();
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[SNDPRPTOME]Prop Room Prop|||-1,MISSING"});
    ASSERT_EQ(f.pictures.propsStrip.size(), QSize(896, 112));
    EXPECT_EQ(f.pictures.propsStrip.pixel(20, 80), 0xFFFF0000u); // cell 17: second row, first column
    EXPECT_EQ(f.pictures.propsStrip.pixel(20, 20), 0xFF000000u);
}

TEST(RoomLoader, ScriptIsFetchedAfreshAndHistoryKeeps32)
{
    Fixture f;
    f.room.setScript("game");
    f.media_("game.pas", "old");
    f.loader->loadRoom();
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("Media/Srv/game.pas")));
    EXPECT_EQ(f.requested, QList<QByteArray>{"game.pas"});
    for (int i = 0; i < 40; ++i) {
        f.room.setName("R" + QByteArray::number(i));
        f.loader->loadRoom();
    }
    EXPECT_EQ(f.loader->roomHistory().size(), 32u);
    EXPECT_EQ(f.loader->roomHistory().front(), "R8");
    EXPECT_EQ(f.loader->roomHistory().back(), "R39");
}

TEST(RoomLoader, EachBuildTellsTheScriptHostAndARefusedScriptNameIsNotFetched)
{
    Fixture f;
    int built = 0;
    f.loader->hooks().roomBuilt = [&built] { ++built; };
    f.room.setScript("../x");
    f.loader->loadRoom();
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_TRUE(f.chat.lines.contains("Room script name refused: ../x"));
    f.room.setScript("");
    f.loader->loadRoom();
    EXPECT_EQ(built, 2);
}

TEST(RoomLoader, PngTransparencyFromTheChunks)
{
    EXPECT_EQ(pngTransparency(encoded(solid(QImage::Format_ARGB32, 0x80FF0000))), PngTransparency::AlphaChannel);
    EXPECT_EQ(pngTransparency(encoded(solid(QImage::Format_RGB32, 0xFF00FF00))), PngTransparency::None);
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
    indexed.fill(1);
    EXPECT_EQ(pngTransparency(encoded(indexed)), PngTransparency::SingleColour);
    EXPECT_EQ(pngTransparency("GIF89a"), PngTransparency::NotPng);
    EXPECT_EQ(pngTransparency(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\xff')), PngTransparency::None);
    QByteArray error;
    EXPECT_FALSE(loadSpotPicture("/nonexistent/x.png", "x.png", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
