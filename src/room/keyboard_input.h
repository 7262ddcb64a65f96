// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input of the main window, headless: modifier flags, key capture for scripts, walking
// with Shift / Ctrl and the arrows, the F1..F10 macros and the Ctrl shortcuts. An event filter on
// the main window turns each Qt key event into a virtual-key code (key_codes.h) and calls keyDown
// / keyUp before any control sees it. Main thread only.
#pragma once

#include "avatars/av_macro.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_users.h"
#include "room/step_sequencer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qo::room {

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// "S"/"C"/"A", a blank for each modifier not held.
QByteArray captureFlags(Modifiers m);

// One walking key: the new position, or nothing when the key and modifier do not walk. A step
// that hits a clamp still counts as a move (and is sent).
struct WalkInput {
    std::uint16_t vk = 0;
    Modifiers mods;
    int x = 0, y = 0;
    int width = 1014, height = 694; // the room picture
    int nameY = 80;                 // my first prop's name anchor
    int walkStep = 0;
};
struct Position {
    int x = 0, y = 0;
    friend bool operator==(const Position &, const Position &) = default;
};
std::optional<Position> walk(const WalkInput &in);

enum class Shortcut {
    None, Back, Forward, RoomList, UserList, Sounds, Midis, Settings, Props, Connect, ToggleLog,
    ScriptEditor, Mp3Panel, AvEditor, Import,
};
// The Ctrl shortcut of a virtual-key code.
Shortcut shortcutFor(std::uint16_t vk);

// SaveCurrentAVAsMacro: macro n (1..10) takes the IDs of my 16 prop slots and my frame count as
// its prop count. False for n outside 1..10.
bool saveCurrentAvAsMacro(const connection::RoomUserRec &me, avatars::AvMacros &macros, int n);

// DrawAVMacroStrip: the prop as the thumbnail of macro n (1..10) in the log window's strip, the
// 224 x 224 picture (transparent pixels R 48, G 48, B 92, opaque) scaled into x 16n-15..16n,
// y 0..14. A strip smaller than 161 x 15 is enlarged first; n outside 1..10 draws nothing.
void drawAvMacroThumb(QImage &strip, int n, const avatars::PropRec &prop);

// The key-capture button's 18 x 18 picture: lit while capturing, dark otherwise.
QImage joystickPicture(bool capturing);

// Pasted text as one line: every line followed by one blank.
QString joinPastedLines(const QString &text);

// What keyDown needs of windows and other subsystems. Empty hooks do nothing.
struct KeyboardHooks {
    LineSender *sender = nullptr;
    ChatLog *chat = nullptr;
    connection::RoomUsers *users = nullptr;
    std::function<bool()> connected;
    std::function<bool()> roomScriptReady;
    std::function<void(int event, const QByteArray &text, const QByteArray &who)> runRoomScript;
    std::function<bool(const QByteArray &argument)> runJoyStickScript; // false when it does not exist
    std::function<bool()> chatInputFocusedWithText;
    std::function<int()> viewWidth, viewHeight, myNameY;
    std::function<void(int n)> wearMacro, saveMacro;           // 1..10
    std::function<void()> flipAv;
    std::function<void(Shortcut)> shortcut;                     // windows, back/forward, list requests
    std::function<void()> escapePressed;                        // sets the flag a room reset clears
    std::function<void()> requestRedraw;
};

class KeyboardInput {
public:
    KeyboardInput(StepSequencer &sequencer, KeyboardHooks hooks);

    // True when the key was handled and must not reach the focused control (a handled Ctrl
    // shortcut, a captured key). `autoRepeat` keys that arrive while a walk pause runs are dropped.
    bool keyDown(std::uint16_t vk, Modifiers held, bool autoRepeat = false);
    void keyUp();

    bool keyCaptureOn = false;
    Modifiers down;        // ShiftDown, CtrlDown, AltDown
    int walkStep = 0;

    // The captured key, read by the script routines.
    std::uint16_t joyStickKey = 0;
    bool joyStickKeyWaiting = false;
    Modifiers joyStick;

private:
    bool actsOn(std::uint16_t vk) const;
    bool handleKey(std::uint16_t vk, Modifiers held); // steps 2 to 6, once nothing is pending
    void capture(std::uint16_t vk, Modifiers held);
    void sendMove();

    StepSequencer &m_sequencer;
    KeyboardHooks m_hooks;
};

} // namespace qo::room
