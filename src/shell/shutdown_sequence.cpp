// SPDX-License-Identifier: GPL-3.0-or-later
// The close's steps, headless.
#include "shell/shutdown_sequence.h"

#include "avatars/av_macro.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "platform/display_mode.h"
#include "shell/settings_file.h"

#include <QDir>

namespace qo::shell {

// Asks the closing question and, separately, runs the close, which ends the process through
// ProcessExit. The steps first stop what still runs, then say goodbye on the connection, then
// write the files, and last wait for threads and halt. A failed write is logged and the next step
// still runs, so one unwritable file does not cost the others. ShellState supplies the folder and
// the macros to write, and its shutdownDone flag makes a second close halt after the stopping
// steps.
bool mayClose(const SettingsStore &store, const std::function<bool(const QByteArray &)> &askYes)
{
    if (!store.checked(Setting::AskBeforeClosing))
        return true;
    return askYes(kCloseQuestion);
}

ShutdownSequence::ShutdownSequence(ShellState &state, SettingsStore &store, ShutdownLog &log, LineSender &sender,
                                   ShutdownHost &host, platform::ProcessExit &exit)
    : m_state(state), m_store(store), m_log(log), m_sender(sender), m_host(host), m_exit(exit)
{
}

void ShutdownSequence::line(const QByteArray &text)
{
    m_log.write(text); // a log that cannot be written does not stop the close
}

void ShutdownSequence::halt()
{
    m_exit.halt(0);
}

void ShutdownSequence::run()
{
    line("Start of Shutdown");
    m_host.stopReader();
    m_host.stopMagnifier();
    if (m_state.savedScreenWidth != -1 && m_state.savedScreenHeight != -1)
        platform::changeDisplayMode(m_state.savedScreenWidth, m_state.savedScreenHeight); // never switched
    line("Disabling Timer 1.");
    m_host.stopTimer();
    line("Timer 1 Dissabled.");
    // "TTSAliases.txt" only when the aliases were loaded in this run.
    if (m_state.ttsAliasesLoaded && !m_state.shutdownDone) {
        QString error;
        if (!m_host.saveTtsAliases(&error))
            line("Error writing TTSAliases.txt: " + text::toWire(error));
    }
    line("Disabling Media Player.");
    m_host.stopMediaPlayer();
    line("Media Player Disabled.");
    m_host.stopMidi();
    m_host.stopFrames();
    m_host.clearRoomPicture();
    // A second close ends here: no goodbye, no file.
    if (m_state.shutdownDone) {
        halt();
        // Needed where the exit returns, as in tests; otherwise the goodbye and the file writes
        // would follow.
        return;
    }
    QString error;
    if (!m_sender.sendLine("[BYE       ]", {}, &error))
        line("Error saying BYE: " + text::toWire(error));
    QDir::setCurrent(m_state.appDir);
    m_host.prepareForFiles();
    line("Starting to write Qo.ini");
    // Puts the window places into the store first, because the settings file is written from it.
    m_host.storeWindowPlaces(m_store);
    // The same string serves the steps below, so it is cleared to keep an earlier message out of a
    // later log line.
    error.clear();
    if (!writeSettingsFile(m_state.appDir + QString::fromLatin1(names::kSettingsFile), m_store, &error))
        line("Error writing Qo.ini: " + text::toWire(error));
    line("Done Writing Qo.ini");
    error.clear();
    const QString macros = m_state.appDir + avatars::macroFileNameFor(m_state.activePropSetFile);
    if (!avatars::writeAvMacroFile(macros, m_state.avMacros, &error))
        line("Error writing AV Macros: " + text::toWire(error));
    line("Done Writing AV Macros.");
    // An all-empty folder grid leaves the file as it is.
    QList<QByteArray> folders;
    // Empty rows are left out, so the rows "", "C:/a" and "" write one line.
    for (const QByteArray &folder : m_host.mp3Folders())
        if (!folder.isEmpty())
            folders << folder;
    if (!folders.isEmpty()) {
        error.clear();
        if (!files::writeLines(m_state.appDir + QString::fromLatin1(names::kMp3DirsFile), folders,
                               files::Access::Normal, &error))
            line("Error writing MP3Dirs.txt: " + text::toWire(error));
    }
    line("Done writing MP3 dirs.");
    error.clear();
    if (!m_host.saveBuddies(&error))
        line("Error writing QoBuddies.dat: " + text::toWire(error));
    line("Done Saving Buddies");
    error.clear();
    if (!m_host.saveRadioStations(&error))
        line("Error writing radiolist.txt: " + text::toWire(error));
    line("Done Saving Radio Stations");
    // Set only after the file steps; a close that comes in during the wait below then takes the
    // short way out.
    m_state.shutdownDone = true;
    m_host.closeHandOffSocket();
    // Waits up to 700 ms; the result is not used, so threads that are still running do not hold up
    // the halt.
    m_host.waitForThreads(kThreadWaitMs);
    line("Halting");
    halt();
}

} // namespace qo::shell
