// SPDX-License-Identifier: GPL-3.0-or-later
// What the sign-on tags show in the windows: the main window's caption, its status labels and lag
// gauge, the server's lists in the tool windows, and the log window's plain lines. The client's
// composition root implements it over the windows. Main thread only.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace qo::connection {

// Lag gauge colours, BGR as the gauge takes them.
inline constexpr std::uint32_t kLagGreen = 32768;
inline constexpr std::uint32_t kLagYellow = 65535;
inline constexpr std::uint32_t kLagRed = 255;

class SignOnWindow {
public:
    virtual ~SignOnWindow() = default;
    // The main window's caption: its design prefix ("Qo 1.0 - ") followed by `serverName`.
    virtual void showServerCaption(const QByteArray &serverName) = 0;
    // The sounds and MIDI lists, the room lists and the user list emptied; header rows stay.
    virtual void clearServerLists() = 0;
    // The users label ("in room,on server" as the server sends it) and the transfer status label.
    virtual void showStatus(const QByteArray &users, const QByteArray &transferStatus) = 0;
    // The lag gauge's range in milliseconds.
    virtual int lagMinimum() const = 0;
    virtual int lagMaximum() const = 0;
    // The lag gauge at `ms`, drawn in `colourBgr` (kLagGreen, kLagYellow or kLagRed).
    virtual void showLag(int ms, std::uint32_t colourBgr) = 0;
    // A plain line (no colour, no links) at the end of the log window.
    virtual void appendPlainLogLine(const QByteArray &text) = 0;
};

} // namespace qo::connection
