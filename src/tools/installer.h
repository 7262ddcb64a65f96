// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's steps without a window: the start checks, the prefill, the folder check and the
// installation itself into a folder F that becomes the installation's AppDir.
#pragma once

#include "platform/desktop_entry.h"
#include "tools/setup_desk.h"

#include <QByteArray>
#include <QString>

namespace qo::tools {

struct InstallOptions {
    bool desktopIcon = true;
    bool defaultAvs = true;
    bool registerScheme = true;
    bool sounds = true;
    bool runQo = true;
    bool tutorial = true;
};

// What a folder holds, for the installer's refusal of folders that are not Qo's.
enum class FolderKind {
    Missing,      // does not exist yet
    Empty,        // nothing in it but the logs Qo writes
    Installation, // an install manifest or a favourites file
    Other,        // anything else: refused
    NotFolder,    // a file or something else of that name
};
FolderKind folderKind(const QString &folder);

struct Prefill {
    QString location;
    QByteArray userName;
};

class Installer {
public:
    // `programFile`: the running program, copied as the client and the relay. `runner` runs xdg-mime.
    Installer(SetupDesk &desk, platform::ProcessRunner &runner, QString programFile);

    // The start checks. `appDir` is where the refusal log goes (the process's AppDir). On a refusal
    // the log is written, opened after 500 ms and the process ends 500 ms later; false is returned.
    bool startChecks(const QString &appDir, int kernelMajor);

    // Location and UserName for the window: the registered handler's folder when there is one
    // (else `defaultLocation`), then record 0's name of that folder's favourites file.
    static Prefill prefill(const QString &defaultLocation, const QByteArray &defaultUserName);

    // The install button. False when it refused the folder or stopped on a failure (a box has
    // said why, and the button may be pressed again); true when the installation is complete and
    // the end of the process is scheduled.
    bool install(const QString &location, const QByteArray &userName, const InstallOptions &options);

private:
    bool copyProgram(const QString &target, QString *error);
    bool copyFile(const QString &from, const QString &target, QString *error);
    bool firstSteps(const QString &folder, const QByteArray &userName);
    bool laterSteps(const QString &folder, const InstallOptions &options, QString *error);
    bool writeManifest(const QString &folder, QString *error);
    bool writeDefaultAvs(const QString &folder, QString *error);
    void logLine(const QString &folder, const QByteArray &line);

    SetupDesk &m_desk;
    platform::ProcessRunner &m_runner;
    QString m_programFile;
};

// The refusal text of a small screen: seven lines.
QList<QByteArray> smallScreenLines(int width, int height);

} // namespace qo::tools
