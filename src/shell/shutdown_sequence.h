// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's close: the question before it and its steps, each written to the shutdown
// log, ending the process itself. A second entry repeats the first ten steps and
// ends at once: no goodbye, no file.
#pragma once

#include "common/line_sender.h"
#include "common/settings_store.h"
#include "platform/process_exit.h"
#include "shell/shell_state.h"
#include "shell/startup_logs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace qo::shell {

class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    // From now on the reader hands over no line, nothing reconnects and no script starts.
    virtual void stopReader() = 0;
    // The AV editor's screen magnifier off.
    virtual void stopMagnifier() = 0;
    virtual void stopTimer() = 0;
    virtual bool saveTtsAliases(QString *error) = 0;
    // The room's media player and movie stopped (MoviePlaying off), then a MIDI this client plays.
    virtual void stopMediaPlayer() = 0;
    virtual void stopMidi() = 0;
    // No frame composes any more, the session counts as closed, and the room picture is black.
    virtual void stopFrames() = 0;
    virtual void clearRoomPicture() = 0;
    // Before the files: the About box back at its left place and the log window's height mended.
    virtual void prepareForFiles() = 0;
    // The windows' places into the store, before "Qo.ini" is written.
    virtual void storeWindowPlaces(SettingsStore &store) = 0;
    // Column 0 of the main window's MP3 folder grid, in row order.
    virtual QList<QByteArray> mp3Folders() const = 0;
    virtual bool saveBuddies(QString *error) = 0;
    virtual bool saveRadioStations(QString *error) = 0;
    virtual void closeHandOffSocket() = 0;
    // Waits at most `ms` for the reader and script threads to end; true when they did.
    virtual bool waitForThreads(int ms) = 0;
};

// The question before the close: with AskBeforeClosing checked, only a Yes closes.
bool mayClose(const SettingsStore &store, const std::function<bool(const QByteArray &question)> &askYes);
inline constexpr char kCloseQuestion[] = "Are you sure you want to close Qo?";

inline constexpr int kThreadWaitMs = 700;

class ShutdownSequence {
public:
    ShutdownSequence(ShellState &state, SettingsStore &store, ShutdownLog &log, LineSender &sender,
                     ShutdownHost &host, platform::ProcessExit &exit);

    // The close. Returns only when the exit does (tests).
    void run();

private:
    void line(const QByteArray &text);
    void halt();

    ShellState &m_state;
    SettingsStore &m_store;
    ShutdownLog &m_log;
    LineSender &m_sender;
    ShutdownHost &m_host;
    platform::ProcessExit &m_exit;
};

} // namespace qo::shell
