// SPDX-License-Identifier: GPL-3.0-or-later
// Look-up of the qoc:// handler through xdg-mime and the desktop entry it names.
#include "platform/qoc_handler.h"

#include "platform/desktop_entry.h"

#include <QDir>
#include <QFile>

namespace qo::platform {

// Turns a MIME type into a desktop file name, that name into a path, and that file into its Exec=
// command, by reading environment variables and files alone. readQocHandler runs the chain:
// defaultHandlerName picks the first listed entry that findDesktopFile can locate, findDesktopFile
// gives its path, and desktopEntryExec takes the command from the text. An empty string means "not
// found" at each step. Nothing is cached, so a changed default shows at the next call.
QString desktopEntryExec(QByteArrayView desktopFile)
{
    bool inEntry = false;
    const QByteArray text(desktopFile.data(), desktopFile.size());
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Other groups, such as "[Desktop Action new]", can have Exec= lines of their own, so
            // each group header switches the matching on or off.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && line.startsWith("Exec=")) {
            return QString::fromUtf8(line.mid(5));
        }
    }
    return {};
}

QString findDesktopFile(const QString &name)
{
    // The name is joined to a folder path below, so one with a "/" could point outside the
    // applications folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !name.endsWith(QStringLiteral(".desktop")))
        return {};
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    // The user's folder goes first, so a user's entry hides a system entry of the same name.
    dirs << home;
    QString rest = qEnvironmentVariable("XDG_DATA_DIRS");
    if (rest.isEmpty())
        rest = QStringLiteral("/usr/local/share:/usr/share");
    dirs << rest.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : dirs) {
        const QString path = dir + QStringLiteral("/applications/") + name;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QString defaultHandlerName(const QString &mimeType)
{
    // The mime-apps look-up order: config home, config dirs, data home, data dirs; in each, the
    // desktop-specific list before the general one. The first default whose entry exists wins.
    const auto envOr = [](const char *name, const QString &fallback) {
        const QString v = qEnvironmentVariable(name);
        return v.isEmpty() ? fallback : v;
    };
    const QString home = QDir::homePath();
    QStringList configDirs{envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"))};
    configDirs << envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList dataDirs{envOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"))};
    dataDirs << envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList desktops;
    // "ubuntu:GNOME" gives "ubuntu-mimeapps.list" and then "gnome-mimeapps.list"; the order is
    // kept as the order of preference.
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower() + QStringLiteral("-mimeapps.list");
    QStringList lists;
    for (const QString &dir : configDirs) {
        for (const QString &d : desktops)
            lists << dir + QLatin1Char('/') + d;
        lists << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString &dir : dataDirs) {
        for (const QString &d : desktops)
            lists << dir + QStringLiteral("/applications/") + d;
        lists << dir + QStringLiteral("/applications/mimeapps.list");
        lists << dir + QStringLiteral("/applications/defaults.list");
    }
    // With the "=" in the key, a type that is only the beginning of a longer one does not match
    // that one's line.
    const QByteArray key = mimeType.toUtf8() + '=';
    for (const QString &path : lists) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool inDefaults = false;
        for (QByteArray line : f.readAll().split('\n')) {
            line = line.trimmed();
            if (line.startsWith('[')) {
                inDefaults = line == "[Default Applications]";
                continue;
            }
            if (!inDefaults || !line.startsWith(key))
                continue;
            // The value is a ";" list in order of preference. A trailing ";" leaves an empty
            // piece, which findDesktopFile turns down; when no entry of the line exists, the
            // search goes on through later lines and lists.
            for (const QByteArray &entry : line.mid(key.size()).split(';')) {
                const QString name = QString::fromUtf8(entry.trimmed());
                if (!findDesktopFile(name).isEmpty())
                    return name;
            }
        }
    }
    return {};
}

QString readQocHandler()
{
    // With no default set the name is empty, and findDesktopFile answers that with an empty path,
    // so one check covers both cases.
    const QString path = findDesktopFile(defaultHandlerName(QStringLiteral("x-scheme-handler/qoc")));
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return desktopEntryExec(f.readAll());
}

QString commandFolder(const QString &command)
{
    const QString program = execProgram(command);
    const qsizetype slash = program.lastIndexOf(QLatin1Char('/'));
    // The slash is kept: "/opt/qo/qo" has its last one at 7, and left(8) gives "/opt/qo/".
    return slash < 0 ? QString() : program.left(slash + 1);
}

} // namespace qo::platform
