// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's close: the question (FormCloseQuery) and the steps of FormClose, each written
// to the shutdown log, ending the process itself. A second entry repeats the first ten steps and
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
    virtual void stopMagnifier() {}
    virtual void stopTimer() = 0;
    virtual bool saveTtsAliases(QString * /*error*/) { return true; } // TTSSave
    virtual void stopMediaPlayer() {}
    virtual void stopMidi() {}
    virtual void clearRoomPicture() {}
    // Step 13: the About box back to left 10 and the log window's height mended.
    virtual void prepareForFiles() {}
    // The windows' places into the store, before "Qo.ini" is written.
    virtual void storeWindowPlaces(SettingsStore &) {}
    // Column 0 of DirsGrid, in row order.
    virtual QList<QByteArray> mp3Folders() const { return {}; }
    virtual bool saveBuddies(QString * /*error*/) { return true; }       // SaveBuddiesSettings
    virtual bool saveRadioStations(QString * /*error*/) { return true; } // RadioSave
    virtual void closeHandOffSocket() {}
    // Waits at most `ms` for the reader and script threads to end; true when they did.
    virtual bool waitForThreads(int /*ms*/) { return true; }
};

// FormCloseQuery: with AskBeforeClosing checked, only a Yes closes.
bool mayClose(const SettingsStore &store, const std::function<bool(const QByteArray &question)> &askYes);
inline constexpr char kCloseQuestion[] = "Are you sure you want to close Qo?";

inline constexpr int kThreadWaitMs = 700;

class ShutdownSequence {
public:
    ShutdownSequence(ShellState &state, SettingsStore &store, ShutdownLog &log, LineSender &sender,
                     ShutdownHost &host, platform::ProcessExit &exit);

    // FormClose. Returns only when the exit does (tests).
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
