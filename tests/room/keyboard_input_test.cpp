// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/keyboard_input.h"

#include "room/key_codes.h"
#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

#include <map>

using namespace qo::room;
using qo::test::RecordingSender;

TEST(KeyboardInput, WalkClampTable)
{
    struct Case {
        std::uint16_t key;
        bool shift;
        int x, y, step;
        Position out;
    };
    // Room 1014 x 694, NameY 80: right stops at 864, Shift+down at 544 then the name bound 598.
    const Case cases[] = {
        {vk::Left, true, -45, 0, 0, {-50, 0}},
        {vk::Left, true, -50, 0, 0, {-50, 0}},   // at the clamp: still a move
        {vk::Left, false, 0, 0, 4, {-5, 0}},
        {vk::Right, true, 860, 0, 0, {864, 0}},
        {vk::Right, false, 864, 0, 9, {864, 0}},
        {vk::Up, true, 0, -41, 0, {0, -50}},
        {vk::Up, false, 0, 10, 2, {0, 7}},
        {vk::Down, true, 0, 540, 0, {0, 550}},
        {vk::Down, true, 0, 595, 0, {0, 595}},   // not below 544: no step
        {vk::Down, true, 0, 600, 0, {0, 598}},   // past the name bound 599: 598
        {vk::Down, false, 0, 590, 20, {0, 598}},
        {vk::Down, false, 0, 599, 0, {0, 599}},  // not below 599: no step, no bound
    };
    for (const Case &c : cases) {
        WalkInput in;
        in.vk = c.key;
        in.mods.shift = c.shift;
        in.mods.ctrl = !c.shift;
        in.x = c.x;
        in.y = c.y;
        in.walkStep = c.step;
        const auto p = walk(in);
        ASSERT_TRUE(p);
        EXPECT_EQ(*p, c.out) << c.key << " " << c.x << "," << c.y;
    }
    WalkInput plain;
    plain.vk = vk::Left;
    EXPECT_FALSE(walk(plain));
}

TEST(KeyboardInput, SmallPureHelpers)
{
    EXPECT_EQ(captureFlags({true, false, false}), "S  ");
    EXPECT_EQ(captureFlags({false, true, true}), " CA");
    EXPECT_EQ(joinPastedLines("a\r\nb\nc"), "a b c ");
    EXPECT_EQ(joinPastedLines("one\n"), "one ");
    EXPECT_EQ(shortcutFor('M'), Shortcut::Midis);
    EXPECT_EQ(shortcutFor('Q'), Shortcut::None);
}

namespace {

struct Fixture {
    int now = 0;
    std::multimap<int, std::function<void()>> due;
    RecordingSender sender;
    qo::connection::RoomUsers users;
    bool scriptReady = false;
    QList<QByteArray> events;
    QList<Shortcut> shortcuts;
    QList<int> worn, saved;
    StepSequencer seq{[] { return Generations{}; }, [this](int ms, std::function<void()> f) { due.emplace(now + ms, std::move(f)); }};
    std::unique_ptr<KeyboardInput> kb;

    Fixture()
    {
        users[0].setName("Me");
        users.setLastUserIndex(0);
        KeyboardHooks h;
        h.sender = &sender;
        h.users = &users;
        h.connected = [] { return true; };
        h.roomScriptReady = [this] { return scriptReady; };
        h.runRoomScript = [this](int e, const QByteArray &a, const QByteArray &b) {
            events.append(QByteArray::number(e) + "|" + a + "|" + b);
        };
        h.shortcut = [this](Shortcut s) { shortcuts.append(s); };
        h.wearMacro = [this](int n) { worn.append(n); };
        h.saveMacro = [this](int n) { saved.append(n); };
        kb = std::make_unique<KeyboardInput>(seq, h);
    }
    void advance(int ms)
    {
        const int end = now + ms;
        while (!due.empty() && due.begin()->first <= end) {
            auto it = due.begin();
            now = it->first;
            auto f = std::move(it->second);
            due.erase(it);
            f();
        }
        now = end;
    }
};

} // namespace

TEST(KeyboardInput, CtrlWalkGrowsAndPausesAndDropsRepeatsDuringThePause)
{
    Fixture f;
    const Modifiers ctrl{false, true, false};
    EXPECT_TRUE(f.kb->keyDown(vk::Right, ctrl));
    EXPECT_TRUE(f.sender.lines.isEmpty()); // waits its 1 ms pause
    EXPECT_TRUE(f.kb->keyDown(vk::Right, ctrl, true)); // a repeat during the pause: dropped
    f.advance(1);
    f.kb->keyDown(vk::Right, ctrl, true);
    f.advance(1);
    f.kb->keyDown(vk::Right, ctrl, true);
    f.advance(2);
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[MOVE TO XY]1,0", "[MOVE TO XY]3,0", "[MOVE TO XY]6,0"}));
    EXPECT_EQ(f.users[0].x, 6);
    f.kb->keyUp();
    EXPECT_EQ(f.kb->walkStep, 0);
    EXPECT_FALSE(f.kb->down.ctrl);
}

TEST(KeyboardInput, CaptureRunsEventTenAndSetsTheKeyAfterThePause)
{
    Fixture f;
    f.scriptReady = true;
    f.kb->keyCaptureOn = true;
    EXPECT_TRUE(f.kb->keyDown(vk::Up, {true, false, false}));
    EXPECT_EQ(f.events, QList<QByteArray>{"10|38|S  "});
    EXPECT_FALSE(f.kb->joyStickKeyWaiting);
    f.kb->keyDown('B', {false, true, false}); // waits behind the pause, then is captured too
    f.advance(200);
    EXPECT_TRUE(f.kb->joyStickKeyWaiting);
    EXPECT_EQ(f.kb->joyStickKey, 38);
    f.advance(200);
    EXPECT_EQ(f.kb->joyStickKey, 'B');
    EXPECT_TRUE(f.shortcuts.isEmpty()); // no shortcut while capturing
    f.kb->keyCaptureOn = false;
    f.kb->keyUp();
    f.kb->keyDown(vk::Up, {true, false, false});
    EXPECT_FALSE(f.kb->keyDown('X', {}));    // typing during the walk pause reaches the input
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(KeyboardInput, ShortcutsAreConsumedAndMacrosWornOrSaved)
{
    Fixture f;
    EXPECT_TRUE(f.kb->keyDown('M', {false, true, false}));
    EXPECT_FALSE(f.kb->down.ctrl);
    EXPECT_FALSE(f.kb->keyDown('M', {}));
    EXPECT_EQ(f.shortcuts, QList<Shortcut>{Shortcut::Midis});
    f.kb->keyDown(vk::F1 + 2, {});
    f.kb->keyDown(vk::F1 + 2, {false, true, false});
    EXPECT_EQ(f.worn, QList<int>{3});
    EXPECT_EQ(f.saved, QList<int>{3});
}

TEST(KeyboardInput, SavingAMacroTakesEveryPropIdAndTheFrameCount)
{
    qo::connection::RoomUserRec me;
    me.av.props[0].setId("first");
    me.av.props[15].setId("last");
    me.av.frameCount = 2;
    qo::avatars::AvMacros macros = qo::avatars::blankAvMacros();
    EXPECT_FALSE(saveCurrentAvAsMacro(me, macros, 0));
    EXPECT_FALSE(saveCurrentAvAsMacro(me, macros, 11));
    ASSERT_TRUE(saveCurrentAvAsMacro(me, macros, 3));
    EXPECT_EQ(macros[2].propId(1), "first");
    EXPECT_EQ(macros[2].propId(16), "last"); // all sixteen, whatever the count
    EXPECT_EQ(macros[2].propCount(), 2);
    EXPECT_EQ(macros[1], qo::avatars::blankAvMacros()[1]);
}

TEST(KeyboardInput, MacroThumbnailFillsItsSixteenPixelCellOnly)
{
    qo::avatars::PropRec prop;
    prop.fillPlanes({200, 10, 20, 255});
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 112; ++x)
            prop.setPixel(x, y, {0, 0, 0, 0}); // left half transparent
    QImage strip;
    drawAvMacroThumb(strip, 3, prop);
    ASSERT_GE(strip.width(), 161);
    ASSERT_GE(strip.height(), 15);
    EXPECT_EQ(strip.pixel(33, 7), qRgb(48, 48, 92)); // macro 3 starts at x 33
    EXPECT_EQ(strip.pixel(48, 7), qRgb(200, 10, 20));
    EXPECT_EQ(strip.pixel(32, 7), qRgb(0, 0, 0)); // macro 2's cell untouched
    EXPECT_EQ(strip.pixel(49, 7), qRgb(0, 0, 0));
    const QImage before = strip;
    drawAvMacroThumb(strip, 11, prop);
    EXPECT_EQ(strip, before);
}
