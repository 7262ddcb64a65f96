// SPDX-License-Identifier: GPL-3.0-or-later
// What a start of the client is given: the command line and the test seams. Every seam has the
// real default; tests replace the dialogs, the process exit and the waits that would slow them.
#pragma once

#include "connection/server_connection.h"
#include "platform/sound_output_check.h"
#include "shell/client_core.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace qo {
class Prompts;
}
namespace qo::avatars {
class PictureChooser;
}
namespace qo::scripting {
class ScriptEditorDialogs;
}
namespace qo::platform {
class MediaOutput;
class ProcessExit;
class SecretStore;
} // namespace qo::platform

namespace qo::app {

// The defaults of the start's two error reports (client.cpp).
void showRefusalOnDesktop(const QString &logPath);
void reportFatalOnDesktop(const QString &message);

struct ClientOptions {
    QStringList parameters;           // the command line after the program's name
    QString programPath;              // the executable's full path; empty: the running one
    std::uint64_t startupAvailPhys = 0; // free memory at start, for the start-up log header

    // Test seams.
    Prompts *prompts = nullptr;              // none: the desktop's dialogs
    platform::ProcessExit *exit = nullptr;   // none: the real _exit
    platform::MediaOutput *mediaOutput = nullptr; // none: the desktop's players (QtMediaOutput)
    platform::SoundOutputCheck soundOutputCheck; // the desktop players' device check; none: Qt Multimedia's devices
    platform::SecretStore *secrets = nullptr; // none: the desktop's secret store (or AppDir's 0600 file)
    avatars::PictureChooser *pictureChooser = nullptr; // the AV editor's dialogs; none: the desktop's
    scripting::ScriptEditorDialogs *scriptEditorDialogs = nullptr; // the script editor's; none: the desktop's
    std::optional<shell::ClientIdentity> identity; // none: hashed from the machine
    std::optional<connection::ConnectionSettings> connection; // none: the protocol's time-outs
    std::optional<std::uint32_t> gameSeed;   // the games' shuffles; none: seeded from the clock
    std::optional<int> startupTicks;         // none: the tick's own start-up count (50 ticks)
    // The qoc handler the desktop names; none: xdg-mime is asked.
    std::function<QString()> qocHandler;
    // The start-up log after a refusal and a fatal start error: by default on stderr and the desktop.
    std::function<void(const QString &logPath)> showRefusal = showRefusalOnDesktop;
    std::function<void(const QString &message)> reportFatal = reportFatalOnDesktop;
    // The local time the cache purge counts days from; none: the current time.
    std::function<QDateTime()> clock;
};

} // namespace qo::app
