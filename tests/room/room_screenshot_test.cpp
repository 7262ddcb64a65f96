// SPDX-License-Identifier: GPL-3.0-or-later
// The composed picture of a small fixture room against a committed reference, pixel by pixel
// within 1 per channel; and a user who speaks and leaves.
//
// The reference was checked by eye. To rewrite it on purpose, run the test with
// QO_WRITE_REFERENCE=1; on a mismatch the actual picture and a diff are saved beside the build.
#include "frame_room_view.h"
#include "support/fakes/recording_room_media.h"
#include "room/frame_composer.h"
#include "room/room_text.h"

#include "room_fixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qo::room {
namespace {

using namespace connection;
using test::filled;
using test::solidProp;

// A prop with soft edges: an opaque disc whose rim fades out.
avatars::PropRec discProp(avatars::PlanePixel colour, int grid, QByteArrayView id)
{
    avatars::PropRec p;
    p.setId(id);
    p.setGridPos(static_cast<std::uint8_t>(grid));
    for (int x = 0; x < 224; ++x)
        for (int y = 0; y < 224; ++y) {
            const double d = std::hypot(x - 112.0, y - 100.0);
            const int a = d < 60 ? 255 : d < 70 ? static_cast<int>(255 * (70 - d) / 10) : 0;
            if (a > 0)
                p.setPixel(x, y, {colour.r, static_cast<std::uint8_t>(colour.g + (x & 7) * 8), colour.b,
                                  static_cast<std::uint8_t>(a)});
        }
    p.setAnchor(avatars::Anchor::TalkX, 150);
    p.setAnchor(avatars::Anchor::TalkY, 60);
    p.setAnchor(avatars::Anchor::ThinkX, 150);
    p.setAnchor(avatars::Anchor::ThinkY, 30);
    p.setAnchor(avatars::Anchor::StickyX, 60);
    p.setAnchor(avatars::Anchor::StickyY, 40);
    p.setAnchor(avatars::Anchor::NameY, 170);
    return p;
}

QImage gradientBackground()
{
    QImage img(1014, 694, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(40 + x / 8, 60 + y / 6, 90));
    return img;
}

void buildFixtureRoom(test::RoomFixture &f)
{
    f.settings.showNames = true;
    f.frame.setRoomImage(gradientBackground());
    // An alpha spot picture, a half-transparent gradient square.
    QImage spot(80, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            spot.setPixel(x, y, qRgba(255, x * 3, 0, y * 3));
    f.addPictureSpot(1, 1, QRect(20, 420, 80, 80), 0, spot);
    // Bevel, sunken and rule.
    const int kinds[3] = {211, 212, 213};
    for (int k = 0; k < 3; ++k) {
        const int s = 2 + k;
        f.room.setSpotRect(s, {std::int16_t(130 + k * 70), 430, 60, 40});
        f.room.setSpotByte(s, SpotByte::Kind, static_cast<std::uint8_t>(kinds[k]));
    }
    // Dimmed section and a card (queen of hearts: state 26 + 12 = 38).
    f.room.setSpotRect(5, {350, 400, 120, 90});
    f.room.setSpotByte(5, SpotByte::Kind, 125);
    f.room.setSpotByte(5, SpotByte::State, 1);
    f.room.setSpotByte(5, SpotByte::Target, 100);
    f.room.setSpotRect(6, {500, 400, 71, 96});
    f.room.setSpotByte(6, SpotByte::Kind, 220);
    f.room.setSpotByte(6, SpotByte::State, 38);
    // Labels.
    f.room.setLabelText(1, "Fixture Room");
    f.room.setLabelByte(1, LabelByte::Visible, 1);
    f.room.setLabelByte(1, LabelByte::Size, 18);
    f.room.setLabelByte(1, LabelByte::R, 255);
    f.room.setLabelByte(1, LabelByte::G, 220);
    f.room.setLabelByte(1, LabelByte::B, 120);
    f.room.setLabelByte(1, LabelByte::A, 255);
    f.room.setLabelByte(1, LabelByte::Z, 0);
    f.room.setLabelX(1, 700);
    f.room.setLabelY(1, 420);
    f.room.setLabelText(2, "half seen");
    f.room.setLabelByte(2, LabelByte::Visible, 1);
    f.room.setLabelByte(2, LabelByte::A, 128);
    f.room.setLabelByte(2, LabelByte::Size, 12);
    f.room.setLabelByte(2, LabelByte::R, 255);
    f.room.setLabelByte(2, LabelByte::G, 255);
    f.room.setLabelByte(2, LabelByte::B, 255);
    f.room.setLabelX(2, 700);
    f.room.setLabelY(2, 460);
    // A room sprite.
    avatars::BlobRec blob;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900)
                blob.setPixel(x, y, {0, 200, 255, 200});
    f.local.sprites.blobs[1] = blob;
    f.local.sprites.entries[1] = RoomSprite{1, 880, 420, 1, 0};
    f.local.sprites.count = 1;

    // Users: plain, flipped and small, scaled, staff, whispered, gagged.
    RoomUserRec &ann = f.addUser("Ann", 0, 40, 1, discProp({200, 60, 60, 255}, 5, "ANN"));
    ann.balloonCount = 1;
    ann.setBalloon(0, "Hello everyone, this is a speech balloon that wraps.");
    RoomUserRec &bo = f.addUser("Bo", 230, 40, 1, discProp({60, 200, 60, 255}, 5, "BO"));
    bo.flip = bo.small = 1;
    bo.balloonCount = 1;
    bo.setBalloon(0, "!Shout!");
    bo.balloonKinds[0] = 1; // a whisper's colour
    RoomUserRec &cy = f.addUser("Cy", 430, 40, 1, discProp({60, 60, 220, 255}, 5, "CY"));
    cy.scale = 0.75;
    cy.balloonCount = 1;
    cy.setBalloon(0, ":thinking");
    RoomUserRec &dee = f.addUser("Dee", 640, 40, 1, discProp({220, 200, 60, 255}, 5, "DEE"));
    dee.staff = 1;
    dee.badge = 3;
    dee.balloonCount = 1;
    dee.setBalloon(0, "^A sticky note");
    RoomUserRec &eve = f.addUser("Eve", 820, 40, 1, discProp({200, 60, 200, 255}, 5, "EVE"));
    eve.balloonCount = 1;
    eve.setBalloon(0, "whispered words");
    eve.balloonKinds[0] = 1;
    eve.byeMode = 1;
    f.local.whispers.names[1] = "Eve";
    f.local.whispers.count = 1;
    RoomUserRec &gus = f.addUser("Gus", 780, 470, 2, discProp({120, 120, 120, 255}, 5, "GUS"));
    gus.userId = "GAGGED";
    gus.transferring = 1;
    gus.transferState = 4;
    f.local.propGagList.add("GAGGED", "", "");
    // A user sprite.
    gus.blobs[0] = blob;
    gus.spriteCount = 1;
    gus.spriteBlob[0] = 1;
    gus.spriteX[0] = 960;
    gus.spriteY[0] = 600;
    gus.spriteZ[0] = 3;
    f.local.notices.push("A notice from the server.");
}

QString referencePath()
{
    return QStringLiteral(QO_ROOM_TEST_DATA "/fixture_room.png");
}

TEST(RoomScreenshot, FixtureRoomMatchesTheReference)
{
    QString error;
    ASSERT_TRUE(RoomFonts::ensureLoaded(&error, QString::fromLatin1(kRoomFontFile))) << error.toStdString();
    ASSERT_EQ(RoomFonts::family(), QStringLiteral("Liberation Sans"));
    test::RoomFixture f;
    buildFixtureRoom(f);
    f.frame.runFrame(f.settings);
    const QImage actual = f.frame.mainImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(f.logged.isEmpty()) << f.logged.first().constData();

    // A few pixels by hand. The alpha spot's pixel (10, 40) is (255, 30, 0) at alpha 120 over
    // the background (40 + 30 / 8, 60 + 460 / 6, 90) = (43, 136, 90).
    const QRgb bg = qRgb(43, 136, 90);
    const QRgb want = qRgb((255 * 120 + qRed(bg) * 135 + 127) / 255, (30 * 120 + qGreen(bg) * 135 + 127) / 255,
                           (qBlue(bg) * 135 + 127) / 255);
    const QRgb got = actual.pixel(30, 460);
    EXPECT_LE(std::abs(qRed(got) - qRed(want)), 1);
    EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), 1);
    EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), 1);
    // Dimmed: round(c * 100 / 255) of the background at (360, 480).
    const QRgb under = qRgb(40 + 360 / 8, 60 + 480 / 6, 90);
    EXPECT_EQ(actual.pixel(360, 480), qRgb((qRed(under) * 100 + 127) / 255, (qGreen(under) * 100 + 127) / 255,
                                           (qBlue(under) * 100 + 127) / 255));
    EXPECT_EQ(actual.pixel(130, 430), qRgb(196, 196, 196)); // bevel outer top-left
    EXPECT_EQ(actual.pixel(200, 430), qRgb(92, 92, 92));    // sunken outer top
    EXPECT_EQ(actual.pixel(201, 431), qRgb(64, 64, 64));    // sunken inner top
    EXPECT_EQ(actual.pixel(329, 469), qRgb(92, 92, 92));    // rule inner bottom-right
    // The card: its black border and its corner dots, white inside.
    EXPECT_EQ(actual.pixel(500, 400), qRgb(0, 0, 0));
    EXPECT_EQ(actual.pixel(501, 401), qRgb(0, 0, 0));
    EXPECT_EQ(actual.pixel(569, 494), qRgb(0, 0, 0));
    EXPECT_EQ(actual.pixel(540, 402), qRgb(255, 255, 255));
    // Name plates, two columns left of each name: Ann heard from just now, Eve whispered to.
    const QFontMetrics names(RoomFonts::font(10));
    const auto plateLeft = [&](int x, const char *name) {
        return x + 110 - names.horizontalAdvance(QString::fromLatin1(name)) / 2;
    };
    EXPECT_EQ(actual.pixel(plateLeft(0, "Ann"), 40 + 170 + 8), qRgb(100, 100, 128));
    EXPECT_EQ(actual.pixel(plateLeft(820, "Eve"), 40 + 170 + 8), qRgb(162, 162, 196));
    // Gus is prop-gagged: the background shows where his AV would be, his plate still does.
    EXPECT_EQ(actual.pixel(780 + 112, 470 + 90), qRgb(40 + 892 / 8, 60 + 560 / 6, 90));
    EXPECT_EQ(actual.pixel(plateLeft(780, "Gus"), 470 + 170 + 8), qRgb(100, 100, 128));
    // The notice's box: top edge at y 12 from x 26, white below it.
    EXPECT_EQ(actual.pixel(40, 12), qRgb(0, 0, 0));
    EXPECT_EQ(actual.pixel(40, 14), qRgb(255, 255, 255));
    // Dee's sticky note: a plain rectangle from (L - 6, T).
    const auto sticky = f.frame.balloons().talkLayout(f.users, false, f.settings.balloons, 3, "^A sticky note", 0,
                                                      actual.size());
    ASSERT_TRUE(sticky);
    EXPECT_EQ(actual.pixel(sticky->left - 6, sticky->top), qRgb(0, 0, 0));
    EXPECT_EQ(actual.pixel(sticky->left - 4, sticky->top + 2), qRgb(255, 255, 255));

    if (qEnvironmentVariableIsSet("QO_WRITE_REFERENCE")) {
        ASSERT_TRUE(actual.save(referencePath()));
        GTEST_SKIP() << "reference written";
    }
    const QImage reference = QImage(referencePath()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "missing " << referencePath().toStdString();
    ASSERT_EQ(reference.size(), actual.size());
    QImage diff(actual.size(), QImage::Format_RGB32);
    int bad = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), r = reference.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(r)), std::abs(qGreen(a) - qGreen(r)),
                                    std::abs(qBlue(a) - qBlue(r))});
            bad += d > 1;
            diff.setPixel(x, y, d > 1 ? qRgb(255, 0, 0) : qRgb(qGray(a) / 3, qGray(a) / 3, qGray(a) / 3));
        }
    if (bad > 0) {
        const QString out = QDir::temp().filePath(QStringLiteral("qo_fixture_room"));
        QDir().mkpath(out);
        actual.save(out + QStringLiteral("/actual.png"));
        diff.save(out + QStringLiteral("/diff.png"));
        ADD_FAILURE() << bad << " pixels differ by more than 1; actual and diff saved in " << out.toStdString();
    }
}

TEST(RoomScreenshot, AUserSpeaksAndLeaves)
{
    test::RoomFixture f;
    f.frame.setRoomImage(filled(1014, 694, qRgba(30, 30, 30, 255)));
    RoomUserRec &u = f.addUser("Speaker", 300, 300, 0, solidProp({0, 0, 0, 0}));
    f.frame.runFrame(f.settings);
    // What the dispatcher does with a talk line: queue the text.
    u.setBalloon(0, "Hi there");
    u.balloonCount = 1;
    f.frame.requestRedraw();
    f.frame.runFrame(f.settings);
    const auto layout = f.frame.balloons().talkLayout(f.users, false, f.settings.balloons, 0, "Hi there", 0,
                                                      QSize(1014, 694));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->shape[0], QPoint(300 + 66, 300 + 52));
    EXPECT_EQ(f.shown(layout->left + 5, layout->top), qRgb(0, 0, 0));           // outline
    EXPECT_EQ(f.shown(layout->left + 5, layout->top + 2), qRgb(255, 255, 255)); // fill
    EXPECT_EQ(f.shown(layout->left + 5, layout->top - 2), qRgb(30, 30, 30));
    // Leaving: the room view reset clears users and the view.
    qo::test::FrameRoomView view(f.frame);
    qo::test::RecordingRoomMedia media;
    resetRoomView(f.users, f.local, f.room, view, media);
    f.users.setLastUserIndex(-1);
    f.frame.runFrame(f.settings);
    EXPECT_EQ(f.shown(layout->left + 5, layout->top + 2), qRgb(0, 0, 0));
    EXPECT_EQ(f.shown(500, 500), qRgb(0, 0, 0));
}

} // namespace
} // namespace qo::room
