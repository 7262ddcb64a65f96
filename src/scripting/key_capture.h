// SPDX-License-Identifier: GPL-3.0-or-later
// The last captured key, written by the main window's key handler and read by room scripts on
// their own threads, hence atomics.
#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>

namespace qo::scripting {

struct KeyCapture {
    std::atomic<bool> shift{false}, ctrl{false}, alt{false};
    std::atomic<bool> pressed{false};
    std::atomic<std::uint16_t> key{0};

    // After event 10 (or JoyStick.pas) has been started: the key and its modifiers, pressed set.
    void capture(std::uint16_t code, bool s, bool c, bool a)
    {
        shift = s;
        ctrl = c;
        alt = a;
        key = code;
        pressed = true;
    }
    // GetJoyStickKey: the code; the pressed flag is cleared.
    std::uint16_t take()
    {
        pressed = false;
        return key.load();
    }
};

// The three modifier characters of event 10's Who: "S" or blank, "C" or blank, "A" or blank.
inline QByteArray modifierLetters(bool shift, bool ctrl, bool alt)
{
    QByteArray m("   ");
    if (shift)
        m[0] = 'S';
    if (ctrl)
        m[1] = 'C';
    if (alt)
        m[2] = 'A';
    return m;
}

// JoyStick.pas takes modifier letters + "Key=" + the key code as both Arg and Who.
inline QByteArray joyStickArg(bool shift, bool ctrl, bool alt, int code)
{
    return modifierLetters(shift, ctrl, alt) + "Key=" + QByteArray::number(code);
}

} // namespace qo::scripting
