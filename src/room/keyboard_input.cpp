// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input: capture, walking, macros and shortcuts.
#include "room/keyboard_input.h"

#include "room/key_codes.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace qo::room {

QByteArray captureFlags(Modifiers m)
{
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
    const bool shift = in.mods.shift, ctrl = in.mods.ctrl;
    if (!shift && !ctrl)
        return std::nullopt;
    // Shift steps 10 pixels; Ctrl steps grow by one with every key event.
    const int step = shift ? 10 : in.walkStep + 1;
    Position p{in.x, in.y};
    const int bottom = in.height - (in.nameY + 15);
    switch (in.vk) {
    case vk::Left:
        if (p.x > -50)
            p.x = std::max(p.x - step, -50);
        break;
    case vk::Right:
        if (p.x < in.width - 150)
            p.x = std::min(p.x + step, in.width - 150);
        break;
    case vk::Up:
        if (p.y > -50)
            p.y = std::max(p.y - step, -50);
        break;
    case vk::Down:
        if (p.y < (shift ? in.height - 150 : bottom))
            p.y += step;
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
    if (n < 1 || n > avatars::kAvMacroCount)
        return false;
    std::array<QByteArray, avatars::kAvMacroProps> ids;
    for (int k = 0; k < avatars::kAvMacroProps; ++k)
        ids[static_cast<std::size_t>(k)] = me.av.props[static_cast<std::size_t>(k)].id();
    macros[static_cast<std::size_t>(n - 1)] = avatars::makeAvMacro(ids, me.av.frameCount);
    return true;
}

void drawAvMacroThumb(QImage &strip, int n, const avatars::PropRec &prop)
{
    if (n < 1 || n > avatars::kAvMacroCount)
        return;
    constexpr int kCell = 16, kHeight = 15, kWidth = kCell * avatars::kAvMacroCount + 1;
    if (strip.width() < kWidth || strip.height() < kHeight) {
        QImage bigger(std::max(strip.width(), kWidth), std::max(strip.height(), kHeight), QImage::Format_ARGB32);
        bigger.fill(0xff000000);
        if (!strip.isNull()) {
            QPainter p(&bigger);
            p.drawImage(0, 0, strip);
        }
        strip = bigger;
    }
    QImage picture(224, 224, QImage::Format_ARGB32);
    for (int y = 0; y < 224; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 224; ++x) {
            const avatars::PlanePixel px = prop.pixel(x, y);
            line[x] = px.a == 0 ? qRgba(48, 48, 92, 255) : qRgba(px.r, px.g, px.b, px.a);
        }
    }
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(kCell * n - 15, 0, kCell, kHeight), picture);
}

QImage joystickPicture(bool capturing)
{
    QImage picture(16, 16, QImage::Format_ARGB32); // the button's own size
    picture.fill(capturing ? qRgb(212, 208, 200) : qRgb(96, 96, 96));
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
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end after the last line starts no line of its own
    QString out;
    for (const QString &l : lines)
        out += l + QLatin1Char(' ');
    return out;
}

KeyboardInput::KeyboardInput(StepSequencer &sequencer, KeyboardHooks hooks)
    : m_sequencer(sequencer), m_hooks(std::move(hooks))
{
}

void KeyboardInput::capture(std::uint16_t code, Modifiers held)
{
    const QByteArray flags = captureFlags(held);
    joyStick = held;
    const auto done = [this, code] {
        joyStickKey = code;
        joyStickKeyWaiting = true;
    };
    if (m_hooks.roomScriptReady && m_hooks.roomScriptReady()) {
        if (m_hooks.runRoomScript)
            m_hooks.runRoomScript(10, QByteArray::number(code), flags);
        // The pause gives the event's thread time to start before the next key.
        m_sequencer.run({StepSequencer::Step{200, done}});
        return;
    }
    if (m_hooks.runJoyStickScript)
        m_hooks.runJoyStickScript(flags + "Key=" + QByteArray::number(code));
    done();
}

void KeyboardInput::sendMove()
{
    auto *users = m_hooks.users;
    if (!users)
        return;
    if (m_hooks.connected && m_hooks.connected() && m_hooks.sender)
        m_hooks.sender->sendLine("[MOVE TO XY]", QByteArray::number(users->myPosX) + ',' + QByteArray::number(users->myPosY));
    ++walkStep;
    if (auto *me = users->at(users->myUserIndex())) {
        me->x = users->myPosX;
        me->y = users->myPosY;
    }
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

bool KeyboardInput::keyDown(std::uint16_t code, Modifiers held, bool autoRepeat)
{
    // 1. modifier flags; a chat input that holds text clears them
    down.shift = down.shift || held.shift;
    down.ctrl = down.ctrl || held.ctrl;
    down.alt = down.alt || held.alt;
    if (m_hooks.chatInputFocusedWithText && m_hooks.chatInputFocusedWithText())
        down = {};

    // Keys this handler acts on wait behind a pending step, and their auto-repeats that arrive
    // meanwhile are dropped; plain typing still reaches the focused control at once.
    if (m_sequencer.busy()) {
        if (!actsOn(code))
            return false;
        if (autoRepeat)
            return true;
        m_sequencer.run([this, code, held] { handleKey(code, held); });
        return true;
    }
    return handleKey(code, held);
}

bool KeyboardInput::actsOn(std::uint16_t code) const
{
    if (keyCaptureOn)
        return code != 0;
    if (code >= vk::F1 && code <= vk::F10)
        return true;
    if (code >= vk::Left && code <= vk::Down)
        return down.shift || down.ctrl || down.alt;
    return down.ctrl && shortcutFor(code) != Shortcut::None;
}

bool KeyboardInput::handleKey(std::uint16_t code, Modifiers held)
{

    // 2. key capture: nothing else happens to the key
    if (keyCaptureOn) {
        if (code == 0)
            return false;
        capture(code, held);
        return true;
    }

    if (code == vk::Escape && m_hooks.escapePressed)
        m_hooks.escapePressed();

    // 4. dispatch
    if (code >= vk::F1 && code <= vk::F10) {
        const int n = code - vk::F1 + 1;
        if (down.ctrl) {
            if (m_hooks.saveMacro)
                m_hooks.saveMacro(n);
        } else if (m_hooks.wearMacro) {
            m_hooks.wearMacro(n);
        }
        return false;
    }
    if ((code == vk::Left || code == vk::Right) && down.alt && !down.shift && !down.ctrl) {
        if (m_hooks.flipAv)
            m_hooks.flipAv();
        return false;
    }
    if (auto *users = m_hooks.users) {
        WalkInput in{code, down, users->myPosX, users->myPosY,
                     m_hooks.viewWidth ? m_hooks.viewWidth() : 1014,
                     m_hooks.viewHeight ? m_hooks.viewHeight() : 694,
                     m_hooks.myNameY ? m_hooks.myNameY() : 80, walkStep};
        if (auto p = walk(in)) {
            users->myPosX = p->x;
            users->myPosY = p->y;
            // The Ctrl walk pauses WalkStep div 2 + 1 ms before the send.
            m_sequencer.run({StepSequencer::Step{walkStep / 2 + 1, [this] { sendMove(); }}});
            return true;
        }
    }
    if (down.ctrl) {
        const Shortcut s = shortcutFor(code);
        if (s != Shortcut::None) {
            down.ctrl = false;
            if (m_hooks.shortcut)
                m_hooks.shortcut(s);
            return true; // the key event is consumed: no character, no Enter for Ctrl+M
        }
    }
    // 6. never cancel a pending redraw
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
    return false;
}

void KeyboardInput::keyUp()
{
    if ((walkStep != 0 || down.shift || down.ctrl || down.alt) && m_hooks.requestRedraw)
        m_hooks.requestRedraw();
    down = {};
    walkStep = 0;
}

} // namespace qo::room
