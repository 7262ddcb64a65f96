// SPDX-License-Identifier: GPL-3.0-or-later
// Each balloon's layout is kept between frames and made again only when what it was made from
// changed: the text, the position of the AV it stands at (also through a name redirect) or the
// font. A kept layout must draw exactly what a fresh composition of the same scene draws.
#include "room_fixture.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using test::RoomFixture;
using test::solidProp;

struct Scene {
    QByteArray annText = "hello there, this wraps onto a second line";
    QByteArray bobText = "|Ann|said at Ann's side";
    int annX = 100;
    bool large = false;
};

void build(RoomFixture &f)
{
    QImage room(kViewWidth, kViewHeight, QImage::Format_RGB32);
    room.fill(qRgb(30, 90, 60));
    f.frame.setRoomImage(room);
    f.frame.setRoomShown();
    f.addUser("Ann", 100, 120, 0, solidProp({0, 0, 255, 255}));
    f.addUser("Bob", 500, 300, 0, solidProp({0, 255, 0, 255}));
    f.local.notices.push("A notice");
}

// The scene's texts, position and font; a move asks for the redraw as the position tags do.
void apply(RoomFixture &f, const Scene &s)
{
    for (int i = 0; i < 2; ++i) {
        f.users[i].balloonCount = 1;
        f.users[i].balloons[0] = i == 0 ? s.annText : s.bobText;
    }
    if (f.users[0].x != s.annX) {
        f.users[0].x = s.annX;
        f.frame.requestRedraw();
    }
    f.settings.balloons.largeBalloons = s.large;
}

TEST(BalloonLayoutCache, AChangedTextPositionOrFontLaysOutAgainAndDrawsAsAFreshComposition)
{
    struct Step {
        const char *what;
        void (*change)(Scene &);
        int newLayouts;
    };
    const Step steps[] = {
        {"nothing changes", [](Scene &) {}, 0},
        {"Ann's text changes", [](Scene &s) { s.annText = "!a shout now"; }, 1},
        {"the same text again", [](Scene &) {}, 0},
        {"Ann moves: her balloon and Bob's redirected one", [](Scene &s) { s.annX = 300; }, 2},
        {"Bob's redirect goes", [](Scene &s) { s.bobText = "now at my own side"; }, 1},
        {"large balloons: every balloon and the notice", [](Scene &s) { s.large = true; }, 3},
        {"back to the normal size", [](Scene &s) { s.large = false; }, 3},
    };
    RoomFixture kept;
    build(kept);
    Scene scene;
    apply(kept, scene);
    kept.frame.runFrame(kept.settings);
    for (const Step &step : steps) {
        step.change(scene);
        apply(kept, scene);
        const int before = kept.frame.balloons().layoutsMade();
        kept.frame.runFrame(kept.settings);
        EXPECT_EQ(kept.frame.balloons().layoutsMade() - before, step.newLayouts) << step.what;
        RoomFixture fresh;
        build(fresh);
        apply(fresh, scene);
        fresh.frame.runFrame(fresh.settings);
        EXPECT_TRUE(kept.frame.mainImage() == fresh.frame.mainImage()) << step.what;
    }
}

} // namespace
} // namespace qo::room
