// SPDX-License-Identifier: GPL-3.0-or-later
// The client as handler of its link scheme: a desktop entry in $XDG_DATA_HOME/applications, made
// the default for x-scheme-handler/<scheme> with xdg-mime. Nothing here goes through a shell.
#pragma once

#include "platform/install_manifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qo::platform {

inline constexpr char kDesktopEntryName[] = "qo.desktop";

// Starts a program with an argument list and waits for it. The fake in tests records the calls.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // The exit code, or -1 when the program could not be started or did not finish.
    virtual int run(const QString &program, const QStringList &arguments) = 0;
};

class QtProcessRunner : public ProcessRunner {
public:
    int run(const QString &program, const QStringList &arguments) override;
};

// The Exec= value for a program path: one double-quoted argument ('"', '`', '$', '\' escaped by a
// backslash), "%" as "%%", then the string-value escapes (backslashes doubled, \n \t \r), then " %u".
// With `qoHome` the program is started as env "QO_HOME=<qoHome>" "<program>", each argument quoted
// the same way: a client outside the default AppDir finds its own folder whoever starts it.
QString execValueFor(const QString &programPath, const QString &qoHome = {});
// The same without " %u": a launcher passes no link.
QString launcherExecValueFor(const QString &programPath, const QString &qoHome = {});

// The QO_HOME a command written by this process names: AppDir when it is not the default AppDir,
// else "" (the program finds the default by itself).
QString qoHomeForCommands();

// What a written desktop entry starts, and for which installation.
struct LaunchTarget {
    QString program;       // absolute path of the client
    QString appDir;        // its AppDir; "" is this process's AppDir, and no QO_HOME is written
    QString uninstaller;   // the uninstaller offered as the entry's "Uninstall" action; "" none
    QString workingFolder; // the launcher's Path=; "" none

    // QO_HOME for the commands: appDir unless it is the default AppDir or empty.
    QString qoHome() const;
    // The install manifest that records what is written for this target.
    QString manifestPath() const;
};

// The running client's own target: `programPath` in this process's AppDir, started there.
LaunchTarget launchTargetFor(const QString &programPath);

// The reverse of execValueFor for any Exec= value: the program (first argument, unquoted) + " " +
// the rest as written, so "/opt/my qo/qo %u" for the value execValueFor made of "/opt/my qo/qo".
// "" for an empty value or an unterminated quote.
QString unquoteExec(const QString &execValue);
// The program alone of an Exec= value, unquoted and unescaped: "/opt/my qo/qo" for the value above.
QString execProgram(const QString &execValue);

// The whole qo.desktop text (UTF-8, LF as the desktop entry format wants).
QByteArray desktopEntryText(const QString &description, const QString &scheme, const QString &programPath);
QByteArray desktopEntryText(const QString &description, const QString &scheme, const LaunchTarget &target);

// $XDG_DATA_HOME/applications, default ~/.local/share/applications.
QString applicationsFolder();

// Writes qo.desktop through a temporary name and a rename, then runs
// "xdg-mime default qo.desktop x-scheme-handler/<scheme>". The written file and the association are
// added to the install manifest. Every failure is reported to `log` and returns false; a missing
// xdg-mime keeps the file. Nothing is thrown.
// `programPath` alone is launchTargetFor(programPath).
bool registerUrlScheme(const QString &description, const QString &scheme, const QString &programPath,
                       ProcessRunner &runner, const RegistrationLog &log);
bool registerUrlScheme(const QString &description, const QString &scheme, const LaunchTarget &target,
                       ProcessRunner &runner, const RegistrationLog &log);

// The desktop link the settings window's "Add desktop icon" makes: a launcher of its own, apart
// from the scheme handler's entry.
inline constexpr char kDesktopShortcutName[] = "Qo.desktop";

// The user's desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), "$HOME" expanded, as xdg-user-dir answers; ~/Desktop when the file names none or a
// relative one.
QString desktopFolder();

// The launcher's text: the program started without an argument; with a working folder, Path=
// names it (string-value escapes applied).
QByteArray desktopShortcutText(const QString &programPath, const QString &workingFolder = {});
QByteArray desktopShortcutText(const LaunchTarget &target);

// Writes Qo.desktop into the desktop folder (through a temporary name, then executable, as desktops
// want of a launcher they start) and records it in the install manifest. Every failure is reported
// to `log` and returns false; nothing is thrown.
// `programPath` alone is launchTargetFor(programPath), started in `workingFolder` when one is given.
bool addDesktopShortcut(const QString &programPath, const RegistrationLog &log, const QString &workingFolder = {});
bool addDesktopShortcut(const LaunchTarget &target, const RegistrationLog &log);

// The registered qoc:// handler's command, unquoted (program path + " %u"); "" when no default is
// set or its entry is missing or malformed. Reads the mime-apps lists; creates nothing.
QString qocHandlerCommand();

} // namespace qo::platform
