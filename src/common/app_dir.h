// SPDX-License-Identifier: GPL-3.0-or-later
// AppDir, the one writable per-user folder every file of the client lives in, and name look-ups in it.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qo::paths {

// $QO_HOME when set and not empty, else ${XDG_DATA_HOME:-~/.local/share}/Qo.
QString resolveAppDir();
// The AppDir of a start without QO_HOME: ${XDG_DATA_HOME:-~/.local/share}/Qo, cleaned.
QString defaultAppDir();

// Creates AppDir when missing and makes it the current directory, so relative names resolve in it.
bool enterAppDir(QString *error = nullptr);

// The path of `name` inside `folder`: an existing entry whose name matches without regard to case
// when there is one (the first in sorted order), else folder/name as spelled.
QString findNoCase(const QString &folder, const QString &name);

// One validator for every file name that comes from outside (server lines, room records, download
// addresses, links, script names). Refused: empty, "\", "/", ":", "..", NUL or another control
// character, or more than 255 bytes once stored.
bool isSafeName(const QString &name);

// The path of an outside name inside its own folder, matched without regard to case, or nothing
// when the validator refuses the name. Wire names are Windows-1252 bytes.
std::optional<QString> pathInFolder(const QString &folder, const QString &name);
std::optional<QString> pathInFolder(const QString &folder, QByteArrayView wireName);

} // namespace qo::paths
