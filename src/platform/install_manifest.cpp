// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and updating the install manifest the uninstaller works from.
#include "platform/install_manifest.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"

#include <QDir>
#include <QFile>

namespace qo::platform {

namespace {

// Turns the manifest text into an InstallManifest and back, one prefixed line per value. The three
// update functions take the same path: choose the file, load it into a struct, change the struct,
// then rewrite the whole file through save(). Nothing is cached between calls, so an update builds
// on what the last successful one left on disk. A failed write is both logged and returned as
// false.
constexpr QByteArrayView kDisplayName = "DisplayName=";
constexpr QByteArrayView kKeyName = "KeyName=";
constexpr QByteArrayView kUninstallString = "UninstallString=";
constexpr QByteArrayView kFile = "File=";
constexpr QByteArrayView kAssociation = "Association=";
constexpr QByteArrayView kFolder = "Folder=";
// The "=" belongs to the key, and the reader compares from the start of the line. "DisplayName=x"
// therefore never matches "Name=", and the order of the tests in the reader does not matter.
constexpr QByteArrayView kName = "Name=";

// A value on one line: line ends inside it would start a line of another kind.
QByteArray oneLine(const QString &value)
{
    QByteArray v = value.toUtf8();
    // Each character is replaced by itself, so "a\r\nb" becomes "a", two spaces, "b". Working on
    // the encoded bytes is sound because UTF-8 never uses the CR or LF byte inside a longer
    // character.
    v.replace('\r', ' ').replace('\n', ' ');
    return v;
}

// Reads the manifest when there is one; a missing file is an empty manifest.
InstallManifest current(const QString &path)
{
    InstallManifest m;
    if (QFile::exists(path))
        readInstallManifest(path, &m);
    return m;
}

QString orDefault(const QString &manifestPath)
{
    return manifestPath.isEmpty() ? installManifestPath() : manifestPath;
}

bool save(const QString &path, const InstallManifest &m, const RegistrationLog &log)
{
    QString error;
    if (writeInstallManifest(path, m, &error))
        return true;
    log.failed("Could not write the install manifest: " + error.toUtf8());
    return false;
}

} // namespace

void RegistrationLog::failed(const QByteArray &line) const
{
    // The start-up log gets the line with a leading blank, the chat gets it bare. `startupStep`
    // must hold a callable, since calling an empty std::function throws; the default does nothing
    // for that reason.
    startupStep(" " + line);
    if (chat)
        chat->addChatLine(line);
}

QString installManifestPath()
{
    return QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(kInstallManifestFile));
}

bool readInstallManifest(const QString &path, InstallManifest *manifest)
{
    *manifest = {};
    QList<QByteArray> lines;
    if (!files::readLines(path, &lines))
        return false;
    for (const QByteArray &line : lines) {
        // Cuts off the key alone, so a later "=" stays in the value: "File=/a=b" gives "/a=b". For
        // a single value a repeated line overwrites the earlier one; for a list it appends,
        // without a check for duplicates.
        const auto value = [&line](QByteArrayView key) { return QString::fromUtf8(line.mid(key.size())); };
        if (line.startsWith(kDisplayName))
            manifest->displayName = value(kDisplayName);
        else if (line.startsWith(kKeyName))
            manifest->keyName = value(kKeyName);
        else if (line.startsWith(kUninstallString))
            manifest->uninstallString = value(kUninstallString);
        else if (line.startsWith(kFile))
            manifest->files << value(kFile);
        else if (line.startsWith(kAssociation))
            manifest->associations << value(kAssociation);
        else if (line.startsWith(kFolder))
            manifest->folder = value(kFolder);
        else if (line.startsWith(kName))
            manifest->names << value(kName);
    }
    return true;
}

bool writeInstallManifest(const QString &path, const InstallManifest &manifest, QString *error)
{
    // These three lines are written even when their values are empty. A rewrite keeps just what
    // the struct holds, so a new kind of line needs a field, a branch in readInstallManifest() and
    // a line here.
    QList<QByteArray> lines{kDisplayName.toByteArray() + oneLine(manifest.displayName),
                            kKeyName.toByteArray() + oneLine(manifest.keyName),
                            kUninstallString.toByteArray() + oneLine(manifest.uninstallString)};
    for (const QString &f : manifest.files)
        lines << kFile.toByteArray() + oneLine(f);
    for (const QString &a : manifest.associations)
        lines << kAssociation.toByteArray() + oneLine(a);
    // Left out when empty; reading the file back gives an empty folder either way.
    if (!manifest.folder.isEmpty())
        lines << kFolder.toByteArray() + oneLine(manifest.folder);
    for (const QString &n : manifest.names)
        lines << kName.toByteArray() + oneLine(n);
    return files::writeLines(path, lines, files::Access::Normal, error);
}

bool registerUninstallEntry(const QString &displayName, const QString &keyName, const QString &uninstallString,
                            const RegistrationLog &log, const QString &manifestPath)
{
    const QString path = orDefault(manifestPath);
    InstallManifest m = current(path);
    m.displayName = displayName;
    m.keyName = keyName;
    m.uninstallString = QString(uninstallString).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return save(path, m, log);
}

bool addManifestFile(const QString &path, const RegistrationLog &log, const QString &manifestPath)
{
    const QString target = orDefault(manifestPath);
    InstallManifest m = current(target);
    // Resolves a relative path against the current directory and folds "." and "..", so different
    // spellings compare equal below: "/home/u/x/../q.desktop" becomes "/home/u/q.desktop".
    // Symbolic links are not followed.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // An entry already listed counts as success and leaves the file untouched.
    if (m.files.contains(absolute))
        return true;
    m.files << absolute;
    return save(target, m, log);
}

bool addManifestAssociation(const QString &mimeType, const RegistrationLog &log, const QString &manifestPath)
{
    const QString target = orDefault(manifestPath);
    InstallManifest m = current(target);
    // Compared exactly as given, including case; unlike a path, the type is not normalised first.
    if (m.associations.contains(mimeType))
        return true;
    m.associations << mimeType;
    return save(target, m, log);
}

} // namespace qo::platform
