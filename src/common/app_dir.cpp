// SPDX-License-Identifier: GPL-3.0-or-later
// AppDir resolution, case-blind look-up and the outside-name validator.
#include "common/app_dir.h"

#include "common/text_codec.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qo::paths {

// QO_HOME wins over the default. A relative value is made absolute against the current directory
// at the moment of the call.
QString resolveAppDir()
{
    const QString home = qEnvironmentVariable("QO_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return defaultAppDir();
}

QString defaultAppDir()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored as if unset, as the XDG base directory rules ask.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Qo"));
}

bool enterAppDir(QString *error)
{
    const QString dir = resolveAppDir();
    // mkpath creates missing parents too and also succeeds when the folder already exists, so
    // every start can run this.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(dir);
        return false;
    }
    if (!QDir::setCurrent(dir)) {
        if (error)
            *error = QStringLiteral("Cannot change into the folder %1").arg(dir);
        return false;
    }
    return true;
}

QString findNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact spelling is tried first: with both "Set.vps" and "set.vps" on disk each name finds
    // its own file, and the usual case needs no folder listing.
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) ||
            u == '\\' || u == '/' || u == ':')
            return false;
    }
    // The limit counts stored UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is
    // refused, though it is only 128 characters long.
    return name.toUtf8().size() <= 255;
}

std::optional<QString> pathInFolder(const QString &folder, const QString &name)
{
    if (!isSafeName(name))
        return std::nullopt;
    return findNoCase(folder, name);
}

std::optional<QString> pathInFolder(const QString &folder, QByteArrayView wireName)
{
    // Decoding comes before the validator, so the check sees the same characters that will form
    // the file name.
    return pathInFolder(folder, text::fromWire(wireName));
}

} // namespace qo::paths
