// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/uninstall_relay.h"

#include "common/file_names.h"
#include "shell/start_mode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qo::tools {

// Prepares the start of the setup copy without starting it: the copy is completed under a
// temporary name, then renamed over the target, so a failed copy leaves an existing target
// untouched.
std::optional<RelayStart> prepareRelay(const QString &relayFile, QString *error)
{
    const QString folder = QFileInfo(relayFile).absolutePath();
    const QString target = QDir(folder).filePath(QString::fromLatin1(names::kSetupFile));
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a leftover from an interrupted run would block it.
    QFile::remove(temporary);
    QFile source(relayFile);
    if (!source.copy(temporary)) {
        *error = source.errorString();
        QFile::remove(temporary);
        return std::nullopt;
    }
    // Permissions are set before the rename, so the final name appears already executable.
    if (!QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return std::nullopt;
    }
    return RelayStart{target, {QString::fromLatin1(shell::kRemoveParameter)}, folder};
}

} // namespace qo::tools
