// SPDX-License-Identifier: GPL-3.0-or-later
// What the client shell alone keeps: the facts the main window's creation learns, the stored own
// configuration and AV macros, and the show and close sequences' progress. Everything the
// connection, the room, the tick or a window owns is read there, not copied here.
#pragma once

#include "avatars/av_macro.h"
#include "shell/favourites_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace qo::shell {

struct ShellState {
    // The main window's creation.
    double clientVersionNumber = 1.0;
    QString appDir;                 // with a trailing "/"
    int vistaDelta = 22;            // the chat line's offset in Vista mode, pixels
    int savedScreenWidth = -1;      // a display mode to restore at the close; -1: none
    int savedScreenHeight = -1;
    QDateTime stopwatchStart;       // the settings window's stopwatch counts from here
    bool messageMapOpen = false;    // the hand-off socket listens
    int propsFormShortHeight = 398; // the props window's heights in pixels, by screen DPI
    int propsFormTallHeight = 475;
    std::uint64_t startupAvailPhys = 0; // free memory at start, bytes
    QByteArray captionPrefix = "Qo 1.0 - "; // the main window's caption before the room's name

    // The stored own configuration and AV macros.
    ServerFavorite configRec; // record 0 of the favourites file
    avatars::AvMacros avMacros = avatars::blankAvMacros();
    QString activePropSetFile = QString::fromLatin1(avatars::kDefaultPropSet);
    std::array<int, 8> taskButtonTasks{1, 2, 3, 4, 5, 6, 7, 8}; // the task of each log-window task button

    // The show and close sequences.
    bool showSequenceDone = false;
    bool logWindowSeparate = false; // the log window is a top-level window of its own
    bool ttsAliasesLoaded = false;  // the aliases are written back at the close only when loaded
    bool shutdownDone = false;      // a second close ends at once
};

} // namespace qo::shell
