// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstaller's relay ("removeqo"): a running program cannot remove its own file, so it copies
// itself as "setupqo" into its own folder and starts that copy with "remove". The copy works on
// the installation the relay lies in, whatever the current folder or QO_HOME of the start.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qo::tools {

struct RelayStart {
    QString program;     // <folder>/setupqo
    QStringList arguments;
    QString folder;      // the relay's own folder: the working folder and QO_HOME of the copy
};

// Copies `relayFile` to its folder's "setupqo" (through a temporary name and a rename, 0700).
// Nothing when the copy failed; `error` then says why.
std::optional<RelayStart> prepareRelay(const QString &relayFile, QString *error);

} // namespace qo::tools
