// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop registration routines (see desktop_registration.h).
#include "shell/desktop_registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace qo::shell {

namespace {

// A log that keeps the first failure line besides passing every line on.
struct FirstFailure {
    explicit FirstFailure(const platform::RegistrationLog &outer)
    {
        log.chat = outer.chat;
        log.startupStep = [this, step = outer.startupStep](const QByteArray &line) {
            if (!first)
                first = line.trimmed();
            step(line);
        };
    }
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
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile program(programPath);
    if (!program.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(programPath, program.errorString()));
    QTemporaryFile copy(QDir(appDir).filePath(QLatin1String(kUninstallerName) + QStringLiteral(".XXXXXX")));
    if (!copy.open())
        return fail(QStringLiteral("Cannot create a file in %1: %2").arg(appDir, copy.errorString()));
    constexpr qint64 kChunk = 1 << 20;
    while (!program.atEnd()) {
        const QByteArray chunk = program.read(kChunk);
        if (chunk.isEmpty() && program.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Cannot read %1: %2").arg(programPath, program.errorString()));
        if (copy.write(chunk) != chunk.size())
            return fail(QStringLiteral("Cannot write %1: %2").arg(copy.fileName(), copy.errorString()));
    }
    if (!copy.flush() || !copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("Cannot write %1: %2").arg(copy.fileName(), copy.errorString()));
    copy.close();
    const QString target = uninstallerPath(appDir);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(copy.fileName()).toStdString(), QFile::encodeName(target).toStdString(),
                            ec);
    if (ec)
        return fail(QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message())));
    copy.setAutoRemove(false);
    return true;
}

std::optional<QByteArray> addDesktopIcon(const QString &programPath, const QString &appDir,
                                         const platform::RegistrationLog &log)
{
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
    QString error;
    if (!copyUninstaller(programPath, appDir, &error))
        f.add("Could not copy the uninstaller: " + error.toUtf8());
    return f.first;
}

} // namespace qo::shell
