// SPDX-License-Identifier: GPL-3.0-or-later
// Start mode from the program name.
#include "shell/start_mode.h"

#include <QFileInfo>

namespace qo::shell {

// Picks the start mode from the executable's file name in lower case, so "SetupQo-2.exe" gives
// Setup, while the other two functions look only at the first parameter.
StartMode startModeFor(const QString &argv0)
{
    const QString name = QFileInfo(argv0).fileName().toLower();
    if (name.startsWith(QStringLiteral("removeqo")))
        return StartMode::UninstallLauncher;
    if (name.startsWith(QStringLiteral("setupqo")) || name.startsWith(QStringLiteral("updateqo")))
        return StartMode::Setup;
    return StartMode::Client;
}

SetupAction setupActionFor(const QStringList &parameters)
{
    if (parameters.isEmpty())
        return SetupAction::Install;
    // The match is exact, including letter case; another first parameter gives None, which neither
    // installs nor removes.
    return parameters.front() == QLatin1String(kRemoveParameter) ? SetupAction::Remove : SetupAction::None;
}

bool mayHandOff(const QStringList &parameters)
{
    return !parameters.isEmpty() && parameters.front() != QLatin1String(kRemoveParameter);
}

} // namespace qo::shell
