// SPDX-License-Identifier: GPL-3.0-or-later
// The install manifest: what the uninstaller needs to find and undo. One text file in AppDir
// (CR LF, UTF-8 since it holds paths):
//   DisplayName=<text>
//   KeyName=<text>
//   UninstallString=<command, "\" written as "/">
//   File=<absolute path of a file written outside AppDir>      (any number, each once)
//   Association=<mime type the client was made the default of> (any number, each once)
//   Folder=<canonical path of the installation's folder>    (written by the installer)
//   Name=<a name directly in that folder the installation owns> (any number, each once)
// Every writer reads the file first and writes back what it does not change.
#pragma once

#include "common/chat_log.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qo::platform {

inline constexpr char kInstallManifestFile[] = "QoInstall.txt";

// Where a failed registration step is reported: one start-up log step line and one chat-log line.
// After start there is no start-up step to write: the default writes none, and no chat log is null.
struct RegistrationLog {
    std::function<void(const QByteArray &)> startupStep = [](const QByteArray &) {};
    ChatLog *chat = nullptr;
    void failed(const QByteArray &line) const;
};

struct InstallManifest {
    QString displayName;
    QString keyName;
    QString uninstallString;
    QStringList files;
    QStringList associations;
    QString folder;
    QStringList names;
};

// AppDir + kInstallManifestFile.
QString installManifestPath();

// Unknown lines are skipped. False when the file cannot be read; `manifest` is then left empty.
bool readInstallManifest(const QString &path, InstallManifest *manifest);
bool writeInstallManifest(const QString &path, const InstallManifest &manifest, QString *error = nullptr);

// The three entry values, replacing earlier ones; the lists are kept. Failures go to `log`.
// `manifestPath` empty is installManifestPath().
bool registerUninstallEntry(const QString &displayName, const QString &keyName, const QString &uninstallString,
                            const RegistrationLog &log, const QString &manifestPath = {});
// Adds a file written outside AppDir (desktop entry, desktop shortcut), or a scheme association,
// once each.
bool addManifestFile(const QString &path, const RegistrationLog &log, const QString &manifestPath = {});
bool addManifestAssociation(const QString &mimeType, const RegistrationLog &log, const QString &manifestPath = {});

} // namespace qo::platform
