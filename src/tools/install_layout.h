// SPDX-License-Identifier: GPL-3.0-or-later
// What an installation consists of inside its folder: the names the installer writes and the
// uninstaller removes, one spelling each (the one the client and the installer create them with).
#pragma once

#include <QString>
#include <QStringList>

namespace qo::tools {

inline constexpr char kUninstallDisplayName[] = "Qo (Velmora, Ostrevin)";
inline constexpr char kUninstallKeyName[] = "Qo Win Client";
inline constexpr char kSchemeDescription[] = "Launches Qo, Velmora Ostrevin";
inline constexpr char kScheme[] = "qoc";

// The eight data folders the client creates at start, in removal order.
QStringList installationFolders();
// The files of an installation, in removal order (30).
QStringList installationFiles();
// The chimes in the order they are written.
QStringList chimeFiles();
// Every name above: what an installation made by the installer owns directly in its folder.
QStringList installationNames();

// Logs the client and the setup modes write; they do not make a folder "not empty".
QStringList logFiles();

} // namespace qo::tools
