// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input: capture, walking, macros and shortcuts.
#include "room/keyboard_input.h"

#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "connection/room_reset.h"
#include "room/chat_line.h"
#include "room/key_codes.h"
#include "room/mouse_input.h"
#include "room/own_av.h"
#include "room/user_menu_commands.h"
#include "scripting/key_capture.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace qo::room {

QByteArray captureFlags(Modifiers m)
{
    // Each modifier has a fixed column, so the result always has three characters: Ctrl alone
    // gives " C ", Shift with Alt gives "S A".
    QByteArray s(3, ' ');
    if (m.shift)
        s[0] = 'S';
    if (m.ctrl)
        s[1] = 'C';
    if (m.alt)
        s[2] = 'A';
    return s;
}

std::optional<Position> walk(const WalkInput &in)
{
    // Shift wins when both are held: the step is then 10 and the Shift limit applies to Down.
    const bool shift = in.mods.shift, ctrl = in.mods.ctrl;
    if (!shift && !ctrl)
        return std::nullopt;
    // Shift steps 10 pixels; Ctrl steps grow by one with every key event.
    const int step = shift ? 10 : in.walkStep + 1;
    Position p{in.x, in.y};
    // The lowest y depends on where the name is drawn. With the default height 694 and nameY 80 it
    // is 694 - 95 = 599.
    const int bottom = in.height - (in.nameY + 15);
    switch (in.vk) {
    case vk::Left:
        // The test before the clamp keeps a position already beyond the limit from being pulled
        // back by a step outward. From x = -45 a Shift step would reach -55 and stops at -50.
        if (p.x > -50)
            p.x = std::max(p.x - step, -50);
        break;
    case vk::Right:
        // The limit leaves 150 pixels at the right edge: 864 for the default width of 1014.
        if (p.x < in.width - 150)
            p.x = std::min(p.x + step, in.width - 150);
        break;
    case vk::Up:
        if (p.y > -50)
            p.y = std::max(p.y - step, -50);
        break;
    case vk::Down:
        // A Shift step may start only above height - 150 (544 by default), a Ctrl step anywhere
        // above the bottom.
        if (p.y < (shift ? in.height - 150 : bottom))
            p.y += step;
        // An overshoot lands one pixel above the bottom: with the defaults, a Ctrl step of 5 from
        // 597 reaches 602 and is set to 598.
        if (p.y > bottom)
            p.y = in.height - (in.nameY + 16);
        break;
    default:
        return std::nullopt;
    }
    return p;
}

Shortcut shortcutFor(std::uint16_t code)
{
    // The virtual-key codes of letters and digits equal their ASCII values, so character literals
    // can serve as labels. A keypad 3 arrives as 99 and does not match '3'.
    switch (code) {
    case 'B': return Shortcut::Back;
    case 'F': return Shortcut::Forward;
    case 'R': return Shortcut::RoomList;
    case 'U': return Shortcut::UserList;
    case 'W': return Shortcut::Sounds;
    case 'M': return Shortcut::Midis;
    case 'S': return Shortcut::Settings;
    case 'P': return Shortcut::Props;
    case 'Z': return Shortcut::Connect;
    case 'L': return Shortcut::ToggleLog;
    case 'E': return Shortcut::ScriptEditor;
    case '3': return Shortcut::Mp3Panel;
    case 'A': return Shortcut::AvEditor;
    case 'I': return Shortcut::Import;
    default: return Shortcut::None;
    }
}

bool saveCurrentAvAsMacro(const connection::RoomUserRec &me, avatars::AvMacros &macros, int n)
{
    // The range is checked before anything is written, so a false result leaves the macros
    // unchanged.
    if (n < 1 || n > avatars::kAvMacroCount)
        return false;
    std::array<QByteArray, avatars::kAvMacroProps> ids;
    for (int k = 0; k < avatars::kAvMacroProps; ++k)
        ids[static_cast<std::size_t>(k)] = me.av.props[static_cast<std::size_t>(k)].id();
    // Macros count from 1 and the array from 0. Only the caller's array changes here; nothing is
    // written to disk.
    macros[static_cast<std::size_t>(n - 1)] = avatars::makeAvMacro(ids, me.av.frameCount);
    return true;
}

void drawAvMacroThumb(QImage &strip, int n, const avatars::PropRec &prop)
{
    if (n < 1 || n > avatars::kAvMacroCount)
        return;
    constexpr int kCell = 16, kHeight = 15, kWidth = kCell * avatars::kAvMacroCount + 1;
    if (strip.width() < kWidth || strip.height() < kHeight) {
        // Each dimension grows only as far as needed, so a strip that is wide enough but too low
        // keeps its width.
        QImage bigger(std::max(strip.width(), kWidth), std::max(strip.height(), kHeight), QImage::Format_ARGB32);
        bigger.fill(0xff000000);
        // The old thumbnails are copied over the black fill. The inner scope ends the painter
        // before the strip takes over the new image.
        if (!strip.isNull()) {
            QPainter p(&bigger);
            p.drawImage(0, 0, strip);
        }
        strip = bigger;
    }
    QImage picture(224, 224, QImage::Format_ARGB32);
    for (int y = 0; y < 224; ++y) {
        // In Format_ARGB32 a scan line is an array of QRgb values, so whole pixels can be written
        // directly.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 224; ++x) {
            const avatars::PlanePixel px = prop.pixel(x, y);
            line[x] = px.a == 0 ? qRgba(48, 48, 92, 255) : qRgba(px.r, px.g, px.b, px.a);
        }
    }
    QPainter p(&strip);
    // Source mode replaces what is there, alpha included. With the default mode the previous
    // thumbnail would show through partly transparent pixels.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Macro 1 covers x 1..16 and macro 10 covers 145..160, which is why the strip needs 161
    // columns.
    p.drawImage(QRect(kCell * n - 15, 0, kCell, kHeight), picture);
}

QImage joystickPicture(bool capturing)
{
    QImage picture(16, 16, QImage::Format_ARGB32); // the button's own size
    picture.fill(capturing ? qRgb(212, 208, 200) : qRgb(96, 96, 96));
    // The parts overlap, so they are painted from the bottom up: the knob comes last and hides the
    // top of the stick.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(capturing ? QColor(40, 40, 40) : QColor(56, 56, 56));
    p.drawRoundedRect(QRectF(1, 11, 14, 4), 2, 2); // the base
    p.setBrush(capturing ? QColor(90, 90, 90) : QColor(72, 72, 72));
    p.drawRect(QRectF(7, 5, 2, 7)); // the stick
    p.setBrush(capturing ? QColor(220, 30, 30) : QColor(80, 40, 40));
    p.drawEllipse(QRectF(4.5, 0.5, 7, 7)); // the knob
    return picture;
}

QString joinPastedLines(const QString &text)
{
    QString t = text;
    // The pairs go first. If single carriage returns were replaced before them, each "\r\n" would
    // become two line ends and add an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one empty entry is dropped: "a\r\nb\n" gives "a b ", while "a\n\n" keeps its empty line
    // and gives "a" with two blanks. Empty text gives an empty result.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end after the last line starts no line of its own
    QString out;
    for (const QString &l : lines)
        out += l + QLatin1Char(' ');
    return out;
}

// All collaborators are kept as references, and queued steps capture this object, so they must
// outlive it and it must outlive its pending steps.
KeyboardInput::KeyboardInput(connection::ClientContext &ctx, StepSequencer &sequencer, scripting::KeyCapture &keys,
                             OwnAv &ownAv, ChatLine &chatLine, ToolWindows &windows, RoomShortcuts &shortcuts,
                             connection::RoomView &view)
    : m_ctx(ctx), m_sequencer(sequencer), m_keys(keys), m_ownAv(ownAv), m_chatLine(chatLine), m_windows(windows),
      m_shortcuts(shortcuts), m_view(view)
{
}

void KeyboardInput::capture(std::uint16_t code, Modifiers held)
{
    const QByteArray flags = captureFlags(held);
    // The modifiers first: event 10 and JoyStick.pas may ask for them while they run.
    m_keys.shift = held.shift;
    m_keys.ctrl = held.ctrl;
    m_keys.alt = held.alt;
    // The code and modifiers are captured by value because this may run after the pause, when the
    // call has long returned.
    const auto done = [this, code, held] { m_keys.capture(code, held.shift, held.ctrl, held.alt); };
    // With a ready room script the key goes to its event 10 and is recorded by the queued step;
    // otherwise JoyStick.pas gets it and the key is recorded before this method returns.
    if (m_ctx.session.roomScriptReady) {
        m_ctx.scripts.runRoomScript(10, QByteArray::number(code), flags, {});
        // The pause gives the event's thread time to start before the next key.
        m_sequencer.run({StepSequencer::Step{200, done}});
        return;
    }
    const QByteArray arg = scripting::joyStickArg(held.shift, held.ctrl, held.alt, code);
    // The script runs in any case; the debug setting only decides whether a successful run is
    // announced in the chat.
    if (m_ctx.scripts.runClientScriptFile("JoyStick.pas", arg, arg, {})
        && m_ctx.settings.checked(Setting::RunInDebugMode))
        m_ctx.chat.addChatLine("Executing Script: JoyStick.pas");
    done();
}

void KeyboardInput::sendMove()
{
    connection::RoomUsers &users = m_ctx.users;
    // Offline, only the sending is skipped: the position and the step count still change, so
    // walking works without a connection.
    if (m_ctx.session.connected)
        m_ctx.sender.sendLine("[MOVE TO XY]", QByteArray::number(users.myPosX) + ',' + QByteArray::number(users.myPosY));
    // This is what makes a held Ctrl walk speed up: walk() adds one to the count, giving steps of
    // 1, 2, 3 pixels until keyUp() resets it.
    ++walkStep;
    // My entry in the user list has its own coordinates and must follow myPosX and myPosY. There
    // may be no such entry, hence the check.
    if (auto *me = users.at(users.myUserIndex())) {
        me->x = users.myPosX;
        me->y = users.myPosY;
    }
    m_view.requestRedraw();
}

bool KeyboardInput::keyDown(std::uint16_t code, Modifiers held, bool autoRepeat)
{
    // The modifier flags stay set until a key goes up; a chat line that holds text clears them.
    down.shift = down.shift || held.shift;
    down.ctrl = down.ctrl || held.ctrl;
    down.alt = down.alt || held.alt;
    // Clearing the flags leaves Shift or Ctrl with the arrows to text editing instead of walking.
    // The held argument is untouched, so key capture still sees the real modifiers.
    if (m_chatLine.focusedWithText())
        down = {};

    // Keys this handler acts on wait behind a pending step, and their auto-repeats that arrive
    // meanwhile are dropped; plain typing still reaches the focused control at once.
    if (m_sequencer.busy()) {
        if (!actsOn(code))
            return false;
        if (autoRepeat)
            return true;
        // The key is reported as handled now and acted on later. Only the code and held are fixed
        // here; handleKey() reads the down flags as they are when it runs.
        m_sequencer.run([this, code, held] { handleKey(code, held); });
        return true;
    }
    return handleKey(code, held);
}

// These tests mirror the branches of handleKey(). A key added there must be added here too, or it
// will slip past a pending step.
bool KeyboardInput::actsOn(std::uint16_t code) const
{
    if (keyCaptureOn)
        return code != 0;
    if (code >= vk::F1 && code <= vk::F10)
        return true;
    // The arrow codes are contiguous, 37 to 40 in the order Left, Up, Right, Down.
    if (code >= vk::Left && code <= vk::Down)
        return down.shift || down.ctrl || down.alt;
    return down.ctrl && shortcutFor(code) != Shortcut::None;
}

bool KeyboardInput::handleKey(std::uint16_t code, Modifiers held)
{
    // Key capture: nothing else happens to the key.
    if (keyCaptureOn) {
        // A key without a virtual-key code cannot be captured, so it goes on to the focused
        // control.
        if (code == 0)
            return false;
        capture(code, held);
        return true;
    }

    // There is no return here: outside key capture Escape sets the flag and still reaches the
    // focused control.
    if (code == vk::Escape)
        m_ctx.local.escapePressed = true;

    if (code >= vk::F1 && code <= vk::F10) {
        // F3 is 114, so n = 114 - 112 + 1 = 3.
        const int n = code - vk::F1 + 1;
        if (!down.ctrl) {
            // Plain F keys wear a macro and Ctrl saves one. The thumbnail changes only after a
            // successful save and shows my first prop.
            m_ownAv.wearAvMacroSlot(n);
        } else if (m_ownAv.saveAsMacro(n)) {
            if (const connection::RoomUserRec *me = m_ctx.users.at(m_ctx.users.myUserIndex()))
                m_windows.showAvMacroThumb(n, me->av.props[0]);
        }
        return true;
    }
    // The flip needs Alt alone. With Shift or Ctrl also down, the same arrows walk instead.
    if ((code == vk::Left || code == vk::Right) && down.alt && !down.shift && !down.ctrl) {
        sendFlipToggle(m_ctx);
        return true;
    }
    connection::RoomUsers &users = m_ctx.users;
    // Width and height keep their defaults, so the limits are those of a 1014 x 694 picture.
    WalkInput in;
    in.vk = code;
    in.mods = down;
    in.x = users.myPosX;
    in.y = users.myPosY;
    in.nameY = myNameY(users);
    in.walkStep = walkStep;
    if (auto p = walk(in)) {
        // The position changes at once and only the send waits; sendMove() reads these fields when
        // it runs. At a walkStep of 4 the pause is 4 / 2 + 1 = 3 ms.
        users.myPosX = p->x;
        users.myPosY = p->y;
        // The Ctrl walk pauses WalkStep div 2 + 1 ms before the send.
        m_sequencer.run({StepSequencer::Step{walkStep / 2 + 1, [this] { sendMove(); }}});
        return true;
    }
    if (down.ctrl) {
        const Shortcut s = shortcutFor(code);
        if (s != Shortcut::None) {
            // Clearing the flag first means the next key counts as a Ctrl key only if its own
            // event reports Ctrl.
            down.ctrl = false;
            runShortcut(s);
            return true; // the key event is consumed: no character, no Enter for Ctrl+M
        }
    }
    // A pending redraw is never cancelled.
    m_view.requestRedraw();
    return false;
}

void KeyboardInput::runShortcut(Shortcut s)
{
    // The send-only shortcuts are handled from the table and return here, which is why Sounds and
    // Midis do nothing in the switch below.
    for (const ShortcutRequest &r : kShortcutRequests) {
        if (r.shortcut == s) {
            if (!m_ctx.sender.sendLine(r.tag, {}))
                m_ctx.chat.addChatLine(r.failure);
            return;
        }
    }
    switch (s) {
    case Shortcut::Back: m_shortcuts.goBack(); break;
    case Shortcut::Forward: m_shortcuts.goForward(); break;
    case Shortcut::RoomList: m_shortcuts.requestRoomList(); break;
    case Shortcut::UserList: m_shortcuts.requestUserList(); break;
    case Shortcut::Settings: m_windows.showWindow(ToolWindow::Settings); break;
    case Shortcut::Props: m_windows.showWindow(ToolWindow::Props); break;
    case Shortcut::Connect: m_windows.showWindow(ToolWindow::Connect); break;
    case Shortcut::ToggleLog: m_windows.toggleLogWindow(); break;
    case Shortcut::ScriptEditor: m_windows.showWindow(ToolWindow::ScriptEditor); break;
    case Shortcut::Mp3Panel: m_windows.showSoundsWindow(kMp3PanelPlaces); break;
    case Shortcut::AvEditor: m_windows.showWindow(ToolWindow::AvEditor); break;
    case Shortcut::Import: m_windows.clickAvImport(); break;
    case Shortcut::Sounds:
    case Shortcut::Midis:
    case Shortcut::None: break;
    }
}

void KeyboardInput::keyUp()
{
    // Every key release while idle would otherwise cause a redraw; this asks for one only when
    // there is state to clear.
    if (walkStep != 0 || down.shift || down.ctrl || down.alt)
        m_view.requestRedraw();
    // Any key going up clears all three flags, even with a modifier still held. The next keyDown()
    // sets that one again from its held argument.
    down = {};
    walkStep = 0;
}

} // namespace qo::room
