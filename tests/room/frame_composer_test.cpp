// SPDX-License-Identifier: GPL-3.0-or-later
// Frame composition: boxes and their cache, layer order, who draws, blinking, timers and queues.
#include "room/frame_composer.h"
#include "room/pixel_ops.h"

#include "room_fixture.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using test::RoomFixture;
using test::filled;
using test::solidProp;

int channelDiff(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(PropBox, PlanesMapByFlipUpsideDownAndHalfSize)
{
    avatars::PropRec prop;
    prop.setPixel(10, 20, {255, 0, 0, 255});
    prop.setPixel(11, 20, {0, 255, 0, 255}); // odd: never sampled at half size
    prop.setPixel(2, 4, {0, 0, 255, 255});
    struct Case {
        BoxForm form;
        QPoint red, blue;
    };
    const Case cases[] = {
        {{false, false, false}, {10, 20}, {2, 4}},
        {{true, false, false}, {213, 20}, {221, 4}},
        {{false, true, false}, {10, 203}, {2, 219}},
        {{true, true, false}, {213, 203}, {221, 219}},
        {{false, false, true}, {61, 66}, {57, 58}},
        {{true, true, true}, {162, 157}, {166, 165}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form.bits());
        const QImage box = buildPropBox(prop, c.form);
        EXPECT_EQ(box.pixel(c.red), qRgba(255, 0, 0, 255));
        EXPECT_EQ(box.pixel(c.blue), qRgba(0, 0, 255, 255));
        int coloured = 0;
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 224; ++x)
                coloured += qAlpha(box.pixel(x, y)) != 0;
        EXPECT_EQ(coloured, c.form.half ? 2 : 3);
    }
    avatars::PropRec soft;
    soft.setPixel(0, 0, {200, 100, 50, 128});
    EXPECT_EQ(buildPropBox(soft, {}).pixel(0, 0), qPremultiply(qRgba(200, 100, 50, 128)));
}

// Only the painted part of a box is drawn; it holds every pixel with alpha, in every form.
TEST(PropBox, PaintedRectHoldsEveryVisiblePixel)
{
    avatars::PropRec prop;
    prop.setPixel(10, 20, {255, 0, 0, 1});
    prop.setPixel(40, 100, {0, 0, 255, 255});
    const std::pair<BoxForm, QRect> cases[] = {
        {{}, QRect(QPoint(10, 20), QPoint(40, 100))},
        {{true, true, false}, QRect(QPoint(183, 123), QPoint(213, 203))},
        {{false, false, true}, QRect(QPoint(61, 66), QPoint(76, 106))},
    };
    for (const auto &[form, want] : cases) {
        PropBoxCache cache;
        QRect painted;
        const QImage &box = cache.box(prop, form, &painted);
        EXPECT_EQ(painted, want) << form.bits();
        EXPECT_EQ(paintedRect(box), want);
    }
    EXPECT_TRUE(paintedRect(buildPropBox(avatars::PropRec(), {})).isEmpty());
}

TEST(PropBox, CacheKeysByPlaneDataAndDropsWhatNobodyWears)
{
    PropBoxCache cache;
    const avatars::PropRec a = solidProp({1, 2, 3, 255});
    const avatars::PropRec shared = a; // the same prop worn twice shares its buffer
    cache.box(a, {});
    cache.box(shared, {});
    EXPECT_EQ(cache.builds(), 1);
    cache.box(a, {true, false, false});
    EXPECT_EQ(cache.builds(), 2);
    // Zeroed planes under the same ID are another picture.
    avatars::PropRec zeroed = a;
    zeroed.fillPlanes({0, 0, 0, 0});
    const QImage &z = cache.box(zeroed, {});
    EXPECT_EQ(cache.builds(), 3);
    EXPECT_EQ(z.pixel(5, 5), 0u);
    EXPECT_EQ(cache.box(a, {}).pixel(5, 5), qRgba(1, 2, 3, 255));
    cache.sweep(); // all were used since the start
    cache.box(a, {});
    cache.sweep(); // only a's plain box was used
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.builds(), 3);
    EXPECT_EQ(cache.box(a, {}), buildPropBox(a, {})); // cached and fresh boxes match
}

TEST(PropBox, TellTalesNeverReachTheCachedBox)
{
    RoomFixture f;
    connection::RoomUserRec &u = f.addUser("Sender", 100, 100, 0, solidProp({10, 20, 30, 255}));
    u.transferring = 1;
    u.transferState = 5;
    f.local.whispers.names[1] = "Sender";
    f.local.whispers.count = 1;
    f.frame.compose(f.settings);
    EXPECT_NE(f.at(100 + 105 + 5, 100 + 135 + 5), qRgb(10, 20, 30)); // the tell-tale is on the picture
    EXPECT_EQ(u.transferState, 6);                                   // counted once for the grid-5 tile
    EXPECT_EQ(f.frame.cache().box(u.av.props[0], {}), buildPropBox(u.av.props[0], {}));
}

TEST(FrameComposer, LayersDrawInOrderAndAPictureLayerDrawsOnce)
{
    RoomFixture f;
    f.addUser("Ann", 100, 100, 5, solidProp({0, 0, 255, 255}));
    f.addPictureSpot(1, 1, QRect(90, 90, 10, 10), 5, filled(50, 50, qRgba(255, 0, 0, 255)));
    f.addPictureSpot(2, 2, QRect(400, 400, 10, 10), 9, filled(20, 20, qRgba(0, 255, 0, 255)));
    // Z 0 with picture layer 7: one blend of half-transparent white over black.
    f.addPictureSpot(3, 3, QRect(600, 100, 10, 10), 0, filled(10, 10, qRgba(255, 255, 255, 128)), 7);
    f.addUser("Bob", 380, 380, 8, solidProp({255, 255, 0, 255}));
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(95, 95), qRgb(255, 0, 0));   // spot outside the AV
    EXPECT_EQ(f.at(120, 120), qRgb(0, 0, 255)); // the AV over the spot of its own layer
    EXPECT_EQ(f.at(405, 405), qRgb(0, 255, 0)); // layer 9 over Bob's layer 8
    EXPECT_EQ(f.at(385, 385), qRgb(255, 255, 0));
    EXPECT_LE(channelDiff(f.at(605, 105), qRgb(128, 128, 128)), 1);
    EXPECT_TRUE(f.logged.isEmpty());
}

TEST(FrameComposer, ShunnedIgnoredAndGaggedUsers)
{
    RoomFixture f;
    connection::RoomUserRec &shunned = f.addUser("Shun", 0, 0, 1, solidProp({255, 0, 0, 255}));
    shunned.userId = "S1";
    connection::RoomUserRec &ignored = f.addUser("Ign", 300, 0, 1, solidProp({0, 255, 0, 255}));
    ignored.userId = "I1";
    connection::RoomUserRec &gagged = f.addUser("Gag", 600, 0, 1, solidProp({0, 0, 255, 255}));
    gagged.userId = "G1";
    avatars::BlobRec blob;
    blob.fillPlanes({255, 255, 255, 255});
    for (connection::RoomUserRec *u : {&shunned, &ignored, &gagged}) {
        u->blobs[0] = blob;
        u->spriteCount = 1;
        u->spriteBlob[0] = 1;
        u->spriteX[0] = u->x;
        u->spriteY[0] = 400;
        u->spriteZ[0] = 3;
    }
    f.local.shunList.add("S1", "", "");
    f.local.ignoreList.add("I1", "", "");
    f.local.propGagList.add("G1", "", "");
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(10, 10), qRgb(0, 0, 0));       // shunned: no AV
    EXPECT_EQ(f.at(10, 410), qRgb(0, 0, 0));      // nor sprites
    EXPECT_EQ(f.at(310, 10), qRgb(0, 255, 0));    // ignored: the AV stays
    EXPECT_EQ(f.at(310, 410), qRgb(0, 0, 0));     // but no sprites
    EXPECT_EQ(f.at(610, 10), qRgb(0, 0, 0));      // gagged: an empty box
    EXPECT_EQ(f.at(610, 410), qRgb(255, 255, 255));
}

TEST(FrameComposer, BoxOffsetsAndScale)
{
    RoomFixture f;
    // Flipped, upside down, half size, grid 1: the box lands at (X + 112, Y + 112).
    connection::RoomUserRec &u = f.addUser("T", 200, 200, 0, solidProp({255, 0, 0, 255}, 1));
    u.flip = u.upsideDown = u.small = 1;
    connection::RoomUserRec &s = f.addUser("S", 600, 100, 0, solidProp({0, 255, 0, 255}, 5));
    s.scale = 0.5; // S = 112, L = X + 111 - 56
    connection::RoomUserRec &zero = f.addUser("Z", 800, 400, 0, solidProp({0, 0, 255, 255}, 5));
    zero.scale = 0.0;
    f.frame.compose(f.settings);
    // The half-size picture covers 56..167 of the box at (312, 312).
    EXPECT_EQ(f.at(312 + 56, 312 + 56), qRgb(255, 0, 0));
    EXPECT_EQ(f.at(312 + 167, 312 + 167), qRgb(255, 0, 0));
    EXPECT_EQ(f.at(312 + 55, 312 + 100), qRgb(0, 0, 0));
    EXPECT_EQ(f.at(655, 155), qRgb(0, 255, 0));
    EXPECT_EQ(f.at(655 + 111, 155 + 111), qRgb(0, 255, 0)); // the whole box, last row and column
    EXPECT_EQ(f.at(654, 155), qRgb(0, 0, 0));
    EXPECT_EQ(f.at(655 + 112, 155), qRgb(0, 0, 0));
    EXPECT_EQ(f.at(900, 500), qRgb(0, 0, 0)); // Scale 0 draws nothing
}

TEST(FrameComposer, BevelsDimmingAndCards)
{
    RoomFixture f;
    using namespace connection;
    f.frame.setRoomImage(filled(1014, 694, qRgba(200, 100, 50, 255)));
    f.room.setSpotRect(1, {10, 10, 20, 20});
    f.room.setSpotByte(1, SpotByte::Kind, 211);
    f.room.setSpotRect(2, {100, 100, 10, 10});
    f.room.setSpotByte(2, SpotByte::Kind, 125);
    f.room.setSpotByte(2, SpotByte::State, 1);
    f.room.setSpotByte(2, SpotByte::Target, 128);
    f.room.setSpotRect(3, {300, 300, 0, 0});
    f.room.setSpotByte(3, SpotByte::Kind, 220);
    f.room.setSpotByte(3, SpotByte::State, 14); // row 2, card 1
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(10, 10), qRgb(196, 196, 196));  // outer top / left, light
    EXPECT_EQ(f.at(30, 10), qRgb(92, 92, 92));     // outer right starts at (X+W, Y)
    EXPECT_EQ(f.at(11, 11), qRgb(196, 196, 196));
    EXPECT_EQ(f.at(29, 29), qRgb(92, 92, 92));     // inner bottom from (X+W-1, Y+H-1)
    EXPECT_EQ(f.at(10, 29), qRgb(92, 92, 92));     // inner bottom over outer left
    EXPECT_EQ(f.at(9, 29), qRgb(200, 100, 50));    // inner bottom runs to X - 1, which it leaves out
    EXPECT_EQ(f.at(100, 100), qRgb(100, 50, 25)); // round(c * 128 / 255)
    EXPECT_EQ(f.at(110, 110), qRgb(100, 50, 25));
    EXPECT_EQ(f.at(111, 110), qRgb(200, 100, 50));
    EXPECT_EQ(f.at(300, 300), qRgb(0, 0, 0));     // card border
    EXPECT_EQ(f.at(310, 350), qRgb(255, 255, 255));
    f.room.setSpotByte(3, SpotByte::State, 53);   // nothing
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(310, 350), qRgb(200, 100, 50));
}

TEST(FrameComposer, BrbHidesElevenOfFortyOneFrames)
{
    RoomFixture f;
    connection::RoomUserRec &u = f.addUser("B", 100, 100, 0, solidProp({255, 0, 0, 255}));
    u.brb = 1;
    int hidden = 0;
    for (int frame = 0; frame < 82; ++frame) {
        f.frame.runFrame(f.settings);
        hidden += f.at(150, 150) == qRgb(0, 0, 0);
    }
    EXPECT_EQ(hidden, 22);
    EXPECT_TRUE(f.frame.frameReady());
}

TEST(FrameComposer, BalloonTimersAndQueues)
{
    RoomFixture f;
    connection::RoomUserRec &u = f.addUser("Talker", 100, 300, 0, solidProp({0, 0, 0, 0}));
    const auto count = [&](const QByteArray &text, int frames) {
        u.balloonCount = 1;
        u.setBalloon(0, text);
        int drawn = 0;
        for (int k = 0; k < frames && u.balloonCount > 0; ++k) {
            f.frame.runFrame(f.settings);
            ++drawn;
        }
        return drawn;
    };
    EXPECT_EQ(count(QByteArray(90, 'a'), 100), 21); // timer (90 div 3 + 10) * 50 div 100 = 20
    EXPECT_EQ(count(QByteArray(10, 'a'), 100), 13); // 25 * 50 div 100 = 12
    EXPECT_EQ(u.balloonCount, 0);
    // A note stays until another text is queued.
    u.balloonCount = 1;
    u.setBalloon(0, "^note");
    for (int k = 0; k < 200; ++k)
        f.frame.runFrame(f.settings);
    EXPECT_EQ(u.balloonCount, 1);
    u.setBalloon(1, "next");
    u.balloonCount = 2;
    f.frame.runFrame(f.settings);
    EXPECT_EQ(u.balloonCount, 1);
    EXPECT_EQ(u.balloons[0], QByteArray("next"));
    // Nothing queued: nothing counts below zero.
    u.balloonCount = 0;
    u.balloonTimer = 0;
    f.local.notices.count = 0;
    for (int k = 0; k < 5; ++k)
        f.frame.runFrame(f.settings);
    EXPECT_EQ(u.balloonCount, 0);
    EXPECT_EQ(f.local.notices.count, 0);
    EXPECT_EQ(f.local.notices.timer, 0);
    // A notice of 10 characters shows on 13 frames, then the next one.
    f.local.notices.push("0123456789");
    f.local.notices.push("second");
    for (int k = 0; k < 13; ++k)
        f.frame.runFrame(f.settings);
    EXPECT_EQ(f.local.notices.count, 1);
    EXPECT_EQ(f.local.notices.texts[1], QByteArray("second"));
    // An ignored user's texts are consumed undrawn.
    u.userId = "IGN";
    f.local.ignoreList.add("IGN", "", "");
    u.balloonCount = 2;
    u.setBalloon(0, "a");
    u.setBalloon(1, "b");
    f.frame.runFrame(f.settings);
    f.frame.runFrame(f.settings);
    EXPECT_EQ(u.balloonCount, 0);
}

TEST(FrameComposer, AnimationWrapsToTheFirstFrameNotATile)
{
    RoomFixture f;
    connection::RoomUserRec &u = f.addUser("A", 0, 0, 0, solidProp({1, 1, 1, 255}, 5)); // a tile
    u.av.props[1] = solidProp({2, 2, 2, 255}, 0, "F2");
    u.av.props[2] = solidProp({3, 3, 3, 255}, 4, "TILE");
    u.av.props[3] = solidProp({4, 4, 4, 255}, 0, "F4");
    u.av.frameCount = 4;
    u.animFrame = 2;
    std::vector<int> frames;
    for (int k = 0; k < 6; ++k) {
        f.frame.runFrame(f.settings);
        frames.push_back(u.animFrame);
    }
    // Delay 0: a step on every frame once AnimTick exceeds it; tiles 1 and 3 are skipped.
    EXPECT_EQ(frames, (std::vector<int>{4, 2, 4, 2, 4, 2}));
    f.settings.allowAnimation = false;
    f.frame.runFrame(f.settings);
    EXPECT_EQ(u.animFrame, 2);
}

TEST(FrameComposer, NamePlatesClampAndColour)
{
    RoomFixture f;
    f.settings.showNames = true;
    const QFontMetrics m(RoomFonts::font(10));
    const int wEdge = m.horizontalAdvance(QStringLiteral("Edgar"));
    const int wLow = m.horizontalAdvance(QStringLiteral("Lowe"));
    const int wOld = m.horizontalAdvance(QStringLiteral("Old"));
    // The plate's left edge lands on 1012; its text begins past the picture.
    connection::RoomUserRec &edge = f.addUser("Edgar", 902 + wEdge / 2, 100, 0, solidProp({0, 0, 0, 0}));
    connection::RoomUserRec &low = f.addUser("Lowe", 100, 600, 0, solidProp({0, 0, 0, 0}));
    connection::RoomUserRec &old = f.addUser("Old", 400, 100, 0, solidProp({0, 0, 0, 0}));
    old.entryTime = f.clock - 70000;
    f.local.whispers.names[1] = "Edgar";
    f.local.whispers.count = 1;
    f.frame.compose(f.settings);
    for (int y = 182; y < 196; ++y) {
        EXPECT_EQ(f.at(1012, y), qRgb(162, 162, 196)) << y; // whispered
        EXPECT_EQ(f.at(1013, y), qRgb(0, 0, 0)) << y;       // the right edge stays clear
    }
    // Y 600 + NameY 80 + 16 passes 693: the plate moves up to end on the last row.
    const int lowX = 100 + 110 - wLow / 2;
    EXPECT_EQ(f.at(lowX, 692), qRgb(100, 100, 128));
    EXPECT_EQ(f.at(lowX, 679), qRgb(100, 100, 128));
    EXPECT_EQ(f.at(lowX, 678), qRgb(0, 0, 0));
    EXPECT_EQ(low.av.props[0].anchor(avatars::Anchor::NameY), 80);
    EXPECT_EQ(f.at(400 + 110 - wOld / 2, 100 + 80 + 3), qRgb(160, 72, 72));
    EXPECT_EQ(edge.inRoomMs, 0u); // a whispered plate does not read the time
}

TEST(FrameComposer, EditingOutlinesAndKnobsClip)
{
    RoomFixture f;
    using namespace connection;
    f.host.ctrl = true;
    f.editor.visible = true;
    f.editor.spot = 1;
    f.room.setSpotRect(1, {-5, 680, 1100, 40}); // knobs past every edge
    f.room.setSpotRect(2, {50, 50, 10, 10});
    f.frame.compose(f.settings);
    EXPECT_TRUE(f.editor.zeroX);
    EXPECT_EQ(f.room.spotRect(1).x, 0);
    EXPECT_EQ(f.at(0, 680), qRgb(120, 255, 255));
    EXPECT_EQ(f.at(0 + 550, 683), qRgb(120, 255, 255)); // the top knob at (X + W div 2, Y)
    EXPECT_EQ(f.at(50, 50), qRgb(255, 255, 120));
    EXPECT_EQ(f.at(60, 60), qRgb(255, 255, 120));
    f.host.ctrl = false;
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(50, 50), qRgb(0, 0, 0));
    f.editor.visible = false;
    f.editor.editMode = true; // edit mode outlines every spot, the editor closed
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(50, 50), qRgb(255, 255, 120));
}

TEST(FrameComposer, GateCountsTheDivisorAndWaitsForFrameReady)
{
    RoomFixture f;
    f.settings.frameDivisor = 3;
    f.frame.requestRedraw();
    EXPECT_FALSE(f.frame.runFrame(f.settings));
    EXPECT_FALSE(f.frame.runFrame(f.settings));
    EXPECT_TRUE(f.frame.redrawFlag());
    EXPECT_TRUE(f.frame.runFrame(f.settings)); // composed and drawn
    EXPECT_FALSE(f.frame.redrawFlag());
    f.settings.frameDivisor = 1;
    f.frame.setFrameReady(false);
    f.frame.requestRedraw();
    f.frame.runFrame(f.settings);
    EXPECT_TRUE(f.frame.redrawFlag());
}

// What a frame tells the windows around it: my position, the upgrade icon's blink (five frames
// shown, the sixth hidden), the repaint of the picture and the chat line's size of the balloons.
TEST(FrameComposer, TellsItsHostMyPositionTheUpgradeBlinkAndTheRepaint)
{
    RoomFixture f;
    connection::RoomUserRec &me = f.addUser("Me", 120, 130, 7, solidProp({0, 0, 255, 255}));
    f.users.setMyUserIndex(0);
    me.balloonCount = 1;
    me.balloons[0] = "hi";
    f.host.upgrade = true;
    for (int k = 0; k < 6; ++k)
        f.frame.runFrame(f.settings);
    EXPECT_EQ(f.host.position, (std::array<int, 3>{120, 130, 7}));
    EXPECT_EQ(f.host.upgradeShown, (QList<bool>{true, true, true, true, true, false}));
    EXPECT_GE(f.host.repaints, 1);
    EXPECT_EQ(f.host.inputPt, 13);
}

// The start-up welcome screen is the ground of the frames that follow until a room is shown: the
// first composition after start-up (its redraw is pending from the start) must not wipe it.
TEST(FrameComposer, TheWelcomeScreenStaysUntilARoomIsShown)
{
    RoomFixture f;
    f.frame.showWelcomeScreen();
    f.addUser("Ann", 300, 300, 5, solidProp({0, 0, 255, 255}));
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(1000, 680), qRgb(47, 47, 128));
    EXPECT_EQ(f.at(420, 420), qRgb(0, 0, 255)); // the layers still draw over it
    f.frame.setRoomShown();
    EXPECT_TRUE(f.frame.redrawFlag());
    f.frame.compose(f.settings);
    EXPECT_EQ(f.at(1000, 680), qRgb(0, 0, 0));
}

} // namespace
} // namespace qo::room
