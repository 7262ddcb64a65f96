// SPDX-License-Identifier: GPL-3.0-or-later
// The client's registration with the desktop: the uninstall entry (the install manifest the
// uninstaller reads), the qoc:// link handler, the desktop launcher "Qo.desktop" and the
// uninstaller relay AppDir/"removeqo", a copy of the program that starts it in its uninstall mode.
// The settings window's buttons and the REGISTER text command share these routines.
#pragma once

#include "common/file_names.h"
#include "platform/desktop_entry.h"
#include "platform/install_manifest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qo::shell {

inline constexpr char kUninstallDisplayName[] = "Qo (Velmora, Ostrevin)";
inline constexpr char kUninstallKeyName[] = "Qo Win Client";
inline constexpr char kUrlSchemeDescription[] = "Launches Qo, Velmora Ostrevin";
inline constexpr const char *kUninstallerName = names::kRelayFile;

// AppDir/"removeqo": the uninstall command of the entry.
QString uninstallerPath(const QString &appDir);

// Copies the program to AppDir/"removeqo" through a temporary name in AppDir and a rename, so an
// existing relay is replaced whole; the copy is owner-only executable (0700).
bool copyUninstaller(const QString &programPath, const QString &appDir, QString *error);

// "Add desktop icon": the uninstall entry, then "Qo.desktop" in the desktop folder starting the
// program with AppDir as its working folder. Nothing when every step worked; else the first
// failure's line, which `log` has been given as well.
std::optional<QByteArray> addDesktopIcon(const QString &programPath, const QString &appDir,
                                         const platform::RegistrationLog &log);

// "Enable qoc:// URLs" and REGISTER: the uninstall entry, the qoc scheme handler (the program's
// path + " %u"), then the uninstaller copy. Every step is tried; nothing when all worked, else
// the first failure's line for a chat line. `log` gets every failure as it happens: a caller that
// writes the returned line itself passes a log without a chat log.
std::optional<QByteArray> registerQoProtocol(const QString &programPath, const QString &appDir,
                                             platform::ProcessRunner &runner, const platform::RegistrationLog &log);

} // namespace qo::shell
