// SPDX-License-Identifier: GPL-3.0-or-later
// The registered handler of qoc:// links: the Exec= line of the desktop entry that the mime-apps
// lists (which xdg-mime writes) name as the default for x-scheme-handler/qoc.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qo::platform {

// "" when no default is set, or its entry has no Exec= line. Reads the mime-apps lists as
// xdg-mime does, without starting it.
QString readQocHandler();

// The desktop file name of the default application for `mimeType` (as "xdg-mime query default"
// answers), or "" when none of the mime-apps lists names an existing entry.
QString defaultHandlerName(const QString &mimeType);

// The Exec= value of the [Desktop Entry] group of a desktop file's text.
QString desktopEntryExec(QByteArrayView desktopFile);

// Where the desktop file `name` (as xdg-mime prints it) lives: $XDG_DATA_HOME/applications, then
// each of $XDG_DATA_DIRS/applications. Empty when none has it or the name is not a plain file name.
QString findDesktopFile(const QString &name);

// The folder part of a handler command (an Exec= value): its program, unquoted and unescaped as the
// desktop entry format writes it, up to the last "/"; "" when the command names no path.
QString commandFolder(const QString &command);

} // namespace qo::platform
