// SPDX-License-Identifier: GPL-3.0-or-later
// The start mode, chosen from the program's own file name as invoked, and whether a start hands its
// parameter to a running client.
#pragma once

#include <QString>
#include <QStringList>

namespace qo::shell {

enum class StartMode {
    Client,
    Setup,             // "setupqo…" or "updateqo…": installer, or uninstaller with "remove"
    UninstallLauncher, // "removeqo…": copies itself to "setupqo" and starts that with "remove"
};

// From the lower-cased base name of argv[0] (a link named "setupqo" counts, so the path is not
// resolved), by prefix: "removeqo" (8), "setupqo" (7), "updateqo" (8).
StartMode startModeFor(const QString &argv0);

enum class SetupAction { Install, Remove, None };
// Setup mode: no parameter installs, exactly "remove" uninstalls, anything else does nothing.
SetupAction setupActionFor(const QStringList &parameters);

// A start with a first parameter other than exactly "remove" (case-sensitive) hands it over when
// a client is running; a start without parameters never does.
bool mayHandOff(const QStringList &parameters);

// The launcher's copy: "setupqo" in the program folder (no ".exe" on this system).
inline constexpr char kSetupCopyName[] = "setupqo";
inline constexpr char kRemoveParameter[] = "remove";

} // namespace qo::shell
