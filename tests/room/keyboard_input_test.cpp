// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/keyboard_input.h"

#include "connection/room_reset.h"
#include "connection/staff_tags.h"
#include "room/key_codes.h"
#include "room/own_av.h"
#include "scripting/key_capture.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"
#include "support/temp_app_dir.h"
#include "support/fakes/generations_of.h"

#include <gtest/gtest.h>


using namespace qo::room;

// Tests how key presses become walking, captured keys, shortcuts and avatar macros. The first
// tests call pure helpers such as walk() directly; most later ones send keyDown() and keyUp() to a
// KeyboardInput in Fixture and read the recorded messages, window calls and script calls. Pauses
// run on the fixture's timers, so a delayed step happens only after advance(). Modifiers are given
// in the order Shift, Ctrl, Alt. A true result from keyDown() means the key was consumed, false
// that it goes on to the text input.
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
    // Shift moves 10 pixels and Ctrl walkStep + 1, so step 4 takes x from 0 to -5. Going down, the
    // limit is tested before the step: 540 is below 544 and may end at 550. With Ctrl, 590 + 21 =
    // 611 is pulled back to 598.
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
    // Without Shift or Ctrl an arrow key is no walk, which is told by an empty result and not by
    // an unchanged position.
    WalkInput plain;
    plain.vk = vk::Left;
    EXPECT_FALSE(walk(plain));
}

TEST(KeyboardInput, SmallPureHelpers)
{
    // Each modifier has a fixed place, and a space stands for one that is not held.
    EXPECT_EQ(captureFlags({true, false, false}), "S  ");
    EXPECT_EQ(captureFlags({false, true, true}), " CA");
    // Each line end, \r\n or \n, becomes one space, and a last line without one gets a space too.
    EXPECT_EQ(joinPastedLines("a\r\nb\nc"), "a b c ");
    EXPECT_EQ(joinPastedLines("one\n"), "one ");
    EXPECT_EQ(shortcutFor('M'), Shortcut::Midis);
    EXPECT_EQ(shortcutFor('Q'), Shortcut::None);
}

namespace {

// Members are initialised in the order declared, so whatever seq, ownAv and kb refer to has to
// stand above them.
struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    qo::test::RecordingInputWindows windows;
    qo::connection::StaffState staff;
    qo::avatars::AvMacros macros = qo::avatars::blankAvMacros();
    QString setFile;
    qo::scripting::KeyCapture keys;
    Generations gens;
    qo::test::GenerationsOf source{gens};
    // The sequencer's pauses go to the fake timers, so no test waits in real time.
    StepSequencer seq{source,
                      [this](int ms, std::function<void()> f) { c.timers.after(ms, std::move(f)); }};
    OwnAv ownAv{c.ctx, staff, macros, setFile, c.view};
    KeyboardInput kb{c.ctx, seq, keys, ownAv, windows, windows, windows, c.view};
    qo::test::RecordingSender &sender = c.sender;
    qo::connection::RoomUsers &users = c.users;

    Fixture()
    {
        // The blank avatar has to be prepared before it is copied to the user below.
        qo::connection::prepareBlankAv(users.blankAv);
        users[0].setName("Me");
        users[0].av = users.blankAv;
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        c.session.connected = true;
    }
    void advance(int ms) { c.timers.advance(ms); }
};

} // namespace

TEST(KeyboardInput, CtrlWalkGrowsAndPausesAndDropsRepeatsDuringThePause)
{
    Fixture f;
    const Modifiers ctrl{false, true, false};
    EXPECT_TRUE(f.kb.keyDown(vk::Right, ctrl));
    EXPECT_TRUE(f.sender.lines.isEmpty()); // waits its 1 ms pause
    EXPECT_TRUE(f.kb.keyDown(vk::Right, ctrl, true)); // a repeat during the pause: dropped
    f.advance(1);
    f.kb.keyDown(vk::Right, ctrl, true);
    f.advance(1);
    f.kb.keyDown(vk::Right, ctrl, true);
    f.advance(2);
    // Each accepted step is one pixel longer, 1, 2 and 3, so x runs 1, 3, 6. Had the repeat during
    // the pause counted, there would be a fourth message.
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[MOVE TO XY]1,0", "[MOVE TO XY]3,0", "[MOVE TO XY]6,0"}));
    EXPECT_EQ(f.users[0].x, 6);
    // Releasing the key resets the growth, so the next walk starts at one pixel again.
    f.kb.keyUp();
    EXPECT_EQ(f.kb.walkStep, 0);
    EXPECT_FALSE(f.kb.down.ctrl);
}

TEST(KeyboardInput, CaptureRunsEventTenAndSetsTheScriptsKeyAfterThePause)
{
    Fixture f;
    // With the room script ready, the key goes to its event 10 and not to JoyStick.pas.
    f.c.session.roomScriptReady = true;
    f.kb.keyCaptureOn = true;
    EXPECT_TRUE(f.kb.keyDown(vk::Up, {true, false, false}));
    EXPECT_EQ(f.c.scripts.calls, QByteArrayList{"room 10 38 S  "});
    EXPECT_TRUE(f.keys.shift); // the running event may ask for the modifiers already
    EXPECT_FALSE(f.keys.pressed);
    f.kb.keyDown('B', {false, true, false}); // waits behind the pause, then is captured too
    f.advance(200);
    EXPECT_TRUE(f.keys.pressed);
    EXPECT_EQ(f.keys.key, 38);
    f.advance(200);
    // Taking the key also clears pressed, so a script gets each captured key once.
    EXPECT_EQ(f.keys.take(), 'B'); // GetJoyStickKey
    EXPECT_FALSE(f.keys.pressed);
    EXPECT_TRUE(f.keys.ctrl);
    EXPECT_FALSE(f.keys.shift);
    EXPECT_TRUE(f.windows.calls.isEmpty()); // no shortcut while capturing
    f.kb.keyCaptureOn = false;
    f.kb.keyUp();
    f.kb.keyDown(vk::Up, {true, false, false});
    EXPECT_FALSE(f.kb.keyDown('X', {}));    // typing during the walk pause reaches the input
    // The walk is still in its pause, as time has not been advanced, so nothing has been sent.
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

// Without a room script, a captured key runs JoyStick.pas with the modifiers and the code, and
// the key is there at once.
TEST(KeyboardInput, CaptureWithoutARoomScriptRunsTheJoyStickScript)
{
    Fixture f;
    f.kb.keyCaptureOn = true;
    EXPECT_TRUE(f.kb.keyDown(vk::Up, {true, false, true}));
    // The flags for Shift and Alt are "S A" and "Key=38" follows directly, so the A before Key is
    // the Alt flag.
    EXPECT_EQ(f.c.scripts.calls, QByteArrayList{"file JoyStick.pas S AKey=38 S AKey=38"});
    EXPECT_TRUE(f.keys.pressed);
    EXPECT_EQ(f.keys.key, 38);
    EXPECT_TRUE(f.keys.alt);
}

TEST(KeyboardInput, ShortcutTable)
{
    struct Case {
        char key;
        QByteArrayList calls;
        QList<QByteArray> sent;
    };
    const Case cases[] = {
        {'B', {"back"}, {}},
        {'F', {"forward"}, {}},
        {'R', {"room list"}, {}},
        {'U', {"user list"}, {}},
        {'W', {}, {"[LISTSOUNDS]"}},
        {'M', {}, {"[LIST MIDIS]"}},
        {'S', {"window " + QByteArray::number(int(ToolWindow::Settings))}, {}},
        {'P', {"window " + QByteArray::number(int(ToolWindow::Props))}, {}},
        {'Z', {"window " + QByteArray::number(int(ToolWindow::Connect))}, {}},
        {'L', {"toggle log"}, {}},
        {'E', {"window " + QByteArray::number(int(ToolWindow::ScriptEditor))}, {}},
        {'3', {"sounds MidisPanel=-1800 WavsPanel=-1800 Mp3sPanel=0"}, {}},
        {'A', {"window " + QByteArray::number(int(ToolWindow::AvEditor))}, {}},
        {'I', {"import"}, {}},
    };
    for (const Case &k : cases) {
        // A fresh fixture for each key keeps pauses and held modifiers from reaching the next
        // case.
        Fixture f;
        EXPECT_TRUE(f.kb.keyDown(std::uint16_t(k.key), {false, true, false})) << k.key;
        // The shortcut drops the held Ctrl itself, without waiting for keyUp().
        EXPECT_FALSE(f.kb.down.ctrl) << k.key;
        EXPECT_EQ(f.windows.taken(), k.calls) << k.key;
        EXPECT_EQ(f.sender.taken(), k.sent) << k.key;
        // Without Ctrl the letter is plain typing.
        EXPECT_FALSE(f.kb.keyDown(std::uint16_t(k.key), {})) << k.key;
        EXPECT_TRUE(f.windows.calls.isEmpty()) << k.key;
    }
    Fixture f;
    // Without a connection the request cannot be sent, and the user gets an error line instead.
    f.sender.connected = false;
    f.kb.keyDown('W', {false, true, false});
    EXPECT_EQ(f.c.chat.lines, QList<QByteArray>{"Error requesting sounds list."});
}

// F1..F10 are consumed, so a key the focused control ignores and hands to its parents acts once.
TEST(KeyboardInput, FunctionKeysWearOrSaveTheMacroOnce)
{
    Fixture f;
    f.users[0].av.props[0].setId("WORN");
    f.users[0].av.frameCount = 1;
    // F3 stands for macro 3, which is index 2 of the macros. Ctrl saves the worn avatar there, and
    // the plain key further down wears it.
    EXPECT_TRUE(f.kb.keyDown(vk::F1 + 2, {false, true, false}));
    EXPECT_EQ(f.macros[2].propId(1), "WORN");
    EXPECT_EQ(f.windows.taken(), QByteArrayList{"macro thumb 3 WORN"});
    f.kb.keyUp();
    EXPECT_TRUE(f.kb.keyDown(vk::F1 + 2, {}));
    // Worn from macro 3: WORN is nowhere, so the blank prop, announced once.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MYAVFRAMES]N0000000000000000000|"});
    EXPECT_EQ(f.c.chat.lines, QList<QByteArray>{"Prop WORN.prp not in cache or active prop set."});
}

TEST(KeyboardInput, AltArrowFlipsEscapeIsNotedAndTheTextLineDropsModifiers)
{
    Fixture f;
    // With Alt the arrow flips the avatar instead of moving it.
    EXPECT_TRUE(f.kb.keyDown(vk::Left, {false, false, true}));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[FLIP ON   ]"});
    f.kb.keyUp();
    f.kb.keyDown(vk::Escape, {});
    EXPECT_TRUE(f.c.local.escapePressed);
    f.windows.chatLine = QStringLiteral("typing");
    f.windows.chatLineFocused = true;
    EXPECT_FALSE(f.kb.keyDown(vk::Left, {true, false, false})); // Shift with text in the line: no walk
    // Long enough for the 1 ms pause of a first step to pass, so a walk started by mistake would
    // show.
    f.advance(10);
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(KeyboardInput, SavingAMacroTakesEveryPropIdAndTheFrameCount)
{
    qo::connection::RoomUserRec me;
    me.av.props[0].setId("first");
    me.av.props[15].setId("last");
    me.av.frameCount = 2;
    qo::avatars::AvMacros macros = qo::avatars::blankAvMacros();
    // Macro numbers run from 1 to 10; 0 and 11 are refused.
    EXPECT_FALSE(saveCurrentAvAsMacro(me, macros, 0));
    EXPECT_FALSE(saveCurrentAvAsMacro(me, macros, 11));
    ASSERT_TRUE(saveCurrentAvAsMacro(me, macros, 3));
    // propId() counts from 1 while props counts from 0, so props[15] is read back as 16.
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
    // Ten cells of 16 pixels after one leading column need a width of 10 x 16 + 1 = 161.
    ASSERT_GE(strip.width(), 161);
    ASSERT_GE(strip.height(), 15);
    // Macro 3 covers x 33 to 48, as (3 - 1) x 16 + 1 = 33. The transparent left half shows the
    // cell's background, and the right half the prop's colour.
    EXPECT_EQ(strip.pixel(33, 7), qRgb(48, 48, 92)); // macro 3 starts at x 33
    EXPECT_EQ(strip.pixel(48, 7), qRgb(200, 10, 20));
    EXPECT_EQ(strip.pixel(32, 7), qRgb(0, 0, 0)); // macro 2's cell untouched
    EXPECT_EQ(strip.pixel(49, 7), qRgb(0, 0, 0));
    const QImage before = strip;
    // There is no eleventh macro, so the call must leave the strip as it was.
    drawAvMacroThumb(strip, 11, prop);
    EXPECT_EQ(strip, before);
}
