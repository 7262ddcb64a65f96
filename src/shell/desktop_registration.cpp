// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop registration routines (see desktop_registration.h).
#include "shell/desktop_registration.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QFile>

namespace qo::shell {

namespace {

// A log that keeps the first failure line besides passing every line on.
struct FirstFailure {
    // The callback installed here captures this, so the object must stay where it was built: a
    // copied or moved one would still write to the old address. The outer log has to supply a
    // callable startupStep, since it is called without a test.
    explicit FirstFailure(const platform::RegistrationLog &outer)
    {
        log.chat = outer.chat;
        log.startupStep = [this, step = outer.startupStep](const QByteArray &line) {
            // Only the first line is kept, trimmed for display; later lines still reach the outer
            // log, untrimmed.
            if (!first)
                first = line.trimmed();
            step(line);
        };
    }
    // Reports through the log instead of setting first directly, so a step's own failure takes the
    // same route as those of the platform routines and cannot displace an earlier one.
    void add(const QByteArray &line)
    {
        log.failed(line);
    }
    platform::RegistrationLog log;
    std::optional<QByteArray> first;
};

} // namespace

QString uninstallerPath(const QString &appDir)
{
    return QDir(appDir).filePath(QLatin1String(kUninstallerName));
}

bool copyUninstaller(const QString &programPath, const QString &appDir, QString *error)
{
    // The caller may pass no error string, so the reason is collected locally and handed over only
    // when there is a place for it.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Copied under a temporary name and renamed over the old copy, executable from the start.
    QString why;
    if (!files::copyAtomically(programPath, uninstallerPath(appDir), files::Access::Program, &why))
        return fail(why);
    return true;
}

std::optional<QByteArray> addDesktopIcon(const QString &programPath, const QString &appDir,
                                         const platform::RegistrationLog &log)
{
    // The wrapper lives until the return, which covers both calls that use its log.
    FirstFailure f(log);
    platform::registerUninstallEntry(QString::fromLatin1(kUninstallDisplayName), QString::fromLatin1(kUninstallKeyName),
                                     uninstallerPath(appDir), f.log);
    platform::addDesktopShortcut(programPath, f.log, QDir(appDir).absolutePath());
    return f.first;
}

std::optional<QByteArray> registerQoProtocol(const QString &programPath, const QString &appDir,
                                             platform::ProcessRunner &runner, const platform::RegistrationLog &log)
{
    FirstFailure f(log);
    platform::registerUninstallEntry(QString::fromLatin1(kUninstallDisplayName), QString::fromLatin1(kUninstallKeyName),
                                     uninstallerPath(appDir), f.log);
    platform::registerUrlScheme(QString::fromLatin1(kUrlSchemeDescription), QStringLiteral("qoc"), programPath, runner,
                                f.log);
    // copyUninstaller returns its reason instead of logging it, so the text is caught here and
    // added as a failure line.
    QString error;
    if (!copyUninstaller(programPath, appDir, &error))
        f.add("Could not copy the uninstaller: " + error.toUtf8());
    return f.first;
}

} // namespace qo::shell
