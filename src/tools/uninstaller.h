// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstaller's steps without a window: the folder check at creation, the countdown to the one
// question, and the removal of what the installation in RemovalFolder recorded.
#pragma once

#include "platform/install_manifest.h"
#include "tools/setup_desk.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qo::tools {

// Where the removal shows what it does: the window's `Action` and `Status`, drawn at once.
class RemovalProgress {
public:
    virtual ~RemovalProgress() = default;
    virtual void setAction(const QString &text) = 0;
    virtual void setStatus(const QString &text) = 0;
    virtual void repaintNow() = 0;
};

// The manifest of the installation in `folder` (no final "/"), when there is one that names that
// folder as its own; nothing for a missing, unreadable or malformed file, or one of another folder.
std::optional<platform::InstallManifest> installationManifest(const QString &folder);

// mimeapps.list text with "qo.desktop" taken out of x-scheme-handler/qoc in its [Default
// Applications] and [Added Associations] groups; a line left without a value goes; every other
// byte is kept.
QByteArray withoutQocHandler(const QByteArray &mimeAppsList);

class Uninstaller {
public:
    // `removalFolder`: the running program's folder, with its final "/".
    Uninstaller(SetupDesk &desk, RemovalProgress &progress, QString removalFolder);

    // The creation check: the registered handler's folder against RemovalFolder, exactly. On a
    // mismatch any answer but Yes ends the process and false is returned.
    bool create();
    // One 200 ms tick: the fifth asks the question, and Yes removes.
    void tick();
    // The removal itself (steps after a Yes).
    void remove();

    int countdown() const { return m_countdown; }
    const QString &removalFolder() const { return m_folder; }

private:
    bool namesThisFolder(const QString &desktopFile) const;
    void removeOutsideEntries(const platform::InstallManifest &m);
    void removeDesktopIcon(const platform::InstallManifest &m);
    void show(const QString &action, const QString &status);

    SetupDesk &m_desk;
    RemovalProgress &m_progress;
    QString m_folder;
    int m_countdown = 5;
};

} // namespace qo::tools
