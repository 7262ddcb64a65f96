// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input of the main window, headless: modifier flags, key capture for scripts (the key the
// script library's getters read), walking with Shift / Ctrl and the arrows, the F1..F10 macros and
// the Ctrl shortcuts. An event filter on the main window turns each Qt key event into a
// virtual-key code (key_codes.h) and calls keyDown / keyUp before any control sees it. Main thread
// only.
#pragma once

#include "avatars/av_macro.h"
#include "connection/room_users.h"
#include "room/step_sequencer.h"
#include "room/tool_windows.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace qo::connection {
struct ClientContext;
class RoomView;
} // namespace qo::connection
namespace qo::scripting {
struct KeyCapture;
}

namespace qo::room {

class ChatLine;
class OwnAv;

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

// Saving my AV as a macro: macro n (1..10) takes the IDs of my 16 prop slots and my frame count as
// its prop count. False for n outside 1..10.
bool saveCurrentAvAsMacro(const connection::RoomUserRec &me, avatars::AvMacros &macros, int n);

// The AV macro strip's thumbnail: the prop as macro n's (1..10) in the log window's strip, the
// 224 x 224 picture (transparent pixels R 48, G 48, B 92, opaque) scaled into x 16n-15..16n,
// y 0..14. A strip smaller than 161 x 15 is enlarged first; n outside 1..10 draws nothing.
void drawAvMacroThumb(QImage &strip, int n, const avatars::PropRec &prop);

// The key-capture button's 18 x 18 picture: lit while capturing, dark otherwise.
QImage joystickPicture(bool capturing);

// Pasted text as one line: every line followed by one blank.
QString joinPastedLines(const QString &text);

// What the Ctrl shortcuts ask of the lists and the room history.
class RoomShortcuts {
public:
    virtual ~RoomShortcuts() = default;
    virtual void requestRoomList() = 0; // "[LIST ROOMS]": the room list window fills with the answer
    virtual void requestUserList() = 0; // "[LIST USERS]"
    // Ctrl+B / Ctrl+F: leaves for the room before or after this one in the room history of this
    // connection; nothing without such a room.
    virtual void goBack() = 0;
    virtual void goForward() = 0;
};

// The shortcuts that only send a line, and what a failed send says.
struct ShortcutRequest {
    Shortcut shortcut;
    const char *tag;
    const char *failure;
};
inline constexpr ShortcutRequest kShortcutRequests[] = {
    {Shortcut::Sounds, "[LISTSOUNDS]", "Error requesting sounds list."},
    {Shortcut::Midis, "[LIST MIDIS]", "Error requesting midis list."},
};

// Ctrl+3: the sounds window with its MP3 panel in view and the MIDI and WAV panels out of sight.
inline constexpr PanelPlace kMp3PanelPlaces[] = {{"MidisPanel", -1800}, {"WavsPanel", -1800}, {"Mp3sPanel", 0}};

class KeyboardInput {
public:
    // `keys` is the script library's captured key; `ownAv` wears and saves the macros.
    KeyboardInput(connection::ClientContext &ctx, StepSequencer &sequencer, scripting::KeyCapture &keys, OwnAv &ownAv,
                  ChatLine &chatLine, ToolWindows &windows, RoomShortcuts &shortcuts, connection::RoomView &view);

    // True when the key was handled and must not reach the focused control (a handled shortcut,
    // macro key or flip, a captured key or a walk), so that a key the focused control ignores
    // and Qt hands on to its parents acts only once. `autoRepeat` keys that arrive while a walk
    // pause runs are dropped.
    bool keyDown(std::uint16_t vk, Modifiers held, bool autoRepeat = false);
    void keyUp();

    bool keyCaptureOn = false;
    Modifiers down;        // held since the last key went up
    int walkStep = 0;

private:
    bool actsOn(std::uint16_t vk) const;
    bool handleKey(std::uint16_t vk, Modifiers held); // once nothing is pending
    void capture(std::uint16_t vk, Modifiers held);
    void runShortcut(Shortcut s);
    void sendMove();

    connection::ClientContext &m_ctx;
    StepSequencer &m_sequencer;
    scripting::KeyCapture &m_keys;
    OwnAv &m_ownAv;
    ChatLine &m_chatLine;
    ToolWindows &m_windows;
    RoomShortcuts &m_shortcuts;
    connection::RoomView &m_view;
};

} // namespace qo::room
