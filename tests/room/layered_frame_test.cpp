// SPDX-License-Identifier: GPL-3.0-or-later
// The picture on show is the composed room with balloons and notices drawn over a copy of it: a
// frame where only balloons or notices change copies the room again instead of recomposing it,
// and must show exactly what a full composition of the same scene shows.
#include "room_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace qo::room {
namespace {

using test::RoomFixture;
using test::filled;
using test::solidProp;

QImage gradient()
{
    QImage img(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return img;
}

void buildScene(RoomFixture &f)
{
    f.frame.setRoomImage(gradient());
    f.frame.setRoomShown();
    f.addPictureSpot(1, 1, QRect(500, 300, 120, 90), 3, filled(120, 90, qRgba(200, 40, 40, 255)));
    f.addUser("Ann", 100, 120, 5, solidProp({0, 0, 255, 255}));
    connection::RoomUserRec &bob = f.addUser("Bob", 400, 200, 9, solidProp({0, 255, 0, 128}));
    // Two frames, both tiles: the animation has no frame to move to, and nothing to redraw.
    bob.av.props[1] = solidProp({255, 0, 255, 255}, 1, "TILE");
    bob.av.frameCount = 2;
}

TEST(LayeredFrame, EqualsTheFullCompositionAsTheSceneChangesLayerByLayer)
{
    RoomFixture layered, full;
    buildScene(layered);
    buildScene(full);
    // One change at a time, to both scenes alike; a change below the balloons asks for the redraw
    // as the tags do, a balloon or a notice asks for nothing.
    const std::vector<std::pair<const char *, std::function<void(RoomFixture &)>>> steps = {
        {"first frame", [](RoomFixture &) {}},
        {"a balloon", [](RoomFixture &f) { f.users[0].balloonCount = 1; f.users[0].balloons[0] = "hello there"; }},
        {"the balloon stays", [](RoomFixture &) {}},
        {"a user moves", [](RoomFixture &f) { f.users[1].x = 250; f.frame.requestRedraw(); }},
        {"a second balloon", [](RoomFixture &f) { f.users[1].balloonCount = 1; f.users[1].balloons[0] = "!loud"; }},
        {"a notice", [](RoomFixture &f) { f.local.notices.push("Server notice"); }},
        {"a spot turns off", [](RoomFixture &f) {
             f.room.setSpotByte(1, connection::SpotByte::State, 0);
             f.frame.requestRedraw();
         }},
        {"a sticky note", [](RoomFixture &f) { f.users[0].balloonCount = 1; f.users[0].balloons[0] = "^note"; }},
    };
    int balloonOnlyFrames = 0;
    auto frameOn = [&](const char *what) {
        full.frame.requestRedraw(); // the reference composes every frame
        const bool composes = layered.frame.redrawFlag();
        layered.frame.runFrame(layered.settings);
        full.frame.runFrame(full.settings);
        if (!composes)
            ++balloonOnlyFrames;
        ASSERT_TRUE(layered.frame.mainImage() == full.frame.mainImage()) << what;
        // Drawing balloons leaves the room below them composed.
        EXPECT_FALSE(layered.frame.redrawFlag()) << what;
    };
    for (const auto &[what, change] : steps) {
        change(layered);
        change(full);
        frameOn(what);
    }
    // Every balloon and the notice run out, and the room shows bare again.
    for (int k = 0; k < 400; ++k) {
        layered.users[0].balloonCount = 0; // the sticky note goes with the others
        full.users[0].balloonCount = 0;
        frameOn("counting down");
    }
    EXPECT_EQ(layered.users[1].balloonCount, 0);
    EXPECT_EQ(layered.local.notices.count, 0);
    EXPECT_GE(balloonOnlyFrames, 4);
    RoomFixture bare;
    buildScene(bare);
    bare.users[1].x = 250;
    bare.room.setSpotByte(1, connection::SpotByte::State, 0);
    bare.frame.runFrame(bare.settings);
    EXPECT_TRUE(layered.frame.mainImage() == bare.frame.mainImage());
}

} // namespace
} // namespace qo::room
