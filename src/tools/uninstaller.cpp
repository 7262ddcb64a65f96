// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/uninstaller.h"

#include "common/atomic_file.h"
#include "platform/desktop_entry.h"
#include "platform/qoc_handler.h"
#include "tools/install_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::tools {

namespace {

// Removes an installation in the order its manifest allows, reporting through the progress
// interface and asking through the desk. create() compares folders and arms the countdown, tick()
// runs it down to the question, and a Yes leads to remove(). The manifest decides what may go:
// files and folders inside the installation need their name recorded there, while desktop entries
// outside must also start a program in this folder. The free functions read that manifest and edit
// the text of mimeapps.list.
constexpr QByteArrayView kQocKey = "x-scheme-handler/qoc";

// A lone "/" stays as it is, since cutting it would leave an empty path.
QString withoutSlash(QString folder)
{
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString mimeAppsListPath()
{
    // An empty variable counts like an unset one, as the XDG base directory rules require.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/mimeapps.list");
}

// A plain entry directly in `folder`, not reached through a symbolic link.
bool isPlainEntry(const QFileInfo &info)
{
    return info.exists() && !info.isSymLink();
}

} // namespace

std::optional<platform::InstallManifest> installationManifest(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(platform::kInstallManifestFile));
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    platform::InstallManifest m;
    if (!platform::readInstallManifest(path, &m) || m.folder.isEmpty())
        return std::nullopt;
    // The recorded folder must equal the resolved path, so a manifest that came along when the
    // folder was copied or moved elsewhere does not count. The resolved path is empty when the
    // folder does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || m.folder != canonical)
        return std::nullopt;
    return m;
}

// Works line by line and copies untouched lines with their original bytes. For example,
// "x-scheme-handler/qoc=a.desktop;qo.desktop;" splits into "a.desktop", "qo.desktop" and an empty
// piece; only the first is kept, and the line becomes "x-scheme-handler/qoc=a.desktop;".
QByteArray withoutQocHandler(const QByteArray &mimeAppsList)
{
    QByteArray out;
    bool inGroup = false;
    qsizetype start = 0;
    while (start < mimeAppsList.size()) {
        qsizetype end = mimeAppsList.indexOf('\n', start);
        // The line includes its newline; a last line without one runs to the end of the text.
        end = end < 0 ? mimeAppsList.size() : end + 1;
        const QByteArray line = mimeAppsList.mid(start, end - start);
        start = end;
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inGroup = trimmed == "[Default Applications]" || trimmed == "[Added Associations]";
            out += line;
            continue;
        }
        const qsizetype eq = trimmed.indexOf('=');
        if (!inGroup || eq < 0 || trimmed.left(eq).trimmed() != kQocKey) {
            out += line;
            continue;
        }
        QList<QByteArray> kept;
        bool removed = false;
        const QByteArray value = trimmed.mid(eq + 1);
        for (const QByteArray &entry : value.split(';')) {
            if (entry.trimmed() == platform::kDesktopEntryName)
                removed = true;
            else if (!entry.trimmed().isEmpty())
                kept << entry;
        }
        // A line that does not name the entry is copied as it stands, so its spacing and empty
        // pieces survive.
        if (!removed) {
            out += line;
            continue;
        }
        if (kept.isEmpty())
            continue;
        // Trimming took the line ending off, so a rebuilt line gets back the one it had: CRLF, LF
        // or none.
        const QByteArray ending = line.endsWith("\r\n") ? "\r\n" : line.endsWith('\n') ? "\n" : "";
        out += trimmed.left(eq + 1) + kept.join(';') + (value.endsWith(';') ? ";" : "") + ending;
    }
    return out;
}

Uninstaller::Uninstaller(SetupDesk &desk, RemovalProgress &progress, QString removalFolder)
    : m_desk(desk), m_progress(progress), m_folder(std::move(removalFolder))
{
}

bool Uninstaller::create()
{
    const QString handler = platform::commandFolder(platform::readQocHandler());
    // Both sides are compared as plain strings, so they must agree on the final "/". Equal folders
    // skip the question.
    if (handler != m_folder &&
        m_desk.ask(BoxStyle::Confirmation, BoxButtons::YesNo,
                   handler + QStringLiteral(" and ") + m_folder +
                       QStringLiteral(" Do not match! Do you still want to continue?")) != BoxAnswer::Yes) {
        m_desk.endProcess();
        return false;
    }
    m_countdown = 5;
    return true;
}

void Uninstaller::tick()
{
    // From 5 the ticks give 4, 3, 2, 1 and 0, where the question comes. The next tick moves on to
    // -1 and the count stays there, so later ticks do not ask again.
    if (m_countdown > -1)
        --m_countdown;
    if (m_countdown != 0)
        return;
    if (m_desk.ask(BoxStyle::Confirmation, BoxButtons::YesNo,
                   QStringLiteral("Do you want to uninstall Qo (this will delete all files in ") + m_folder +
                       QStringLiteral(")?")) != BoxAnswer::Yes)
        return;
    remove();
}

void Uninstaller::show(const QString &action, const QString &status)
{
    // A null action leaves the current heading in place, which lets remove() change the status
    // alone by passing {}.
    if (!action.isNull())
        m_progress.setAction(action);
    m_progress.setStatus(status);
    m_progress.repaintNow();
}

bool Uninstaller::namesThisFolder(const QString &desktopFile) const
{
    const QFileInfo info(desktopFile);
    if (!info.isFile() || info.isSymLink())
        return false;
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString program = platform::execProgram(platform::desktopEntryExec(f.readAll()));
    if (program.isEmpty())
        return false;
    // absolutePath() gives no final "/", so one is added to match m_folder: "/opt/qo/qo" becomes
    // "/opt/qo/". The comparison is by text, without resolving links.
    return QFileInfo(program).absolutePath() + QLatin1Char('/') == m_folder;
}

void Uninstaller::removeOutsideEntries(const platform::InstallManifest &m)
{
    const QString entry = platform::applicationsFolder() + QLatin1Char('/') + QLatin1String(platform::kDesktopEntryName);
    // An entry that is already absent counts as gone, so a leftover default in mimeapps.list can
    // still be cleaned up.
    bool handlerGone = !QFileInfo::exists(entry);
    if (m.files.contains(entry) && namesThisFolder(entry))
        handlerGone = QFile::remove(entry);
    // The default stays while another installation's entry of that name answers for it.
    if (!handlerGone || !m.associations.contains(QStringLiteral("x-scheme-handler/qoc")))
        return;
    const QString list = mimeAppsListPath();
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray before = f.readAll();
    f.close();
    const QByteArray after = withoutQocHandler(before);
    // The list is written only when something changed, so an unaffected file is not replaced.
    if (after != before)
        files::writeAtomically(list, after);
}

void Uninstaller::removeDesktopIcon(const platform::InstallManifest &m)
{
    const QString icon = platform::desktopFolder() + QLatin1Char('/') + QLatin1String(platform::kDesktopShortcutName);
    if (m.files.contains(icon) && namesThisFolder(icon))
        QFile::remove(icon);
}

void Uninstaller::remove()
{
    const QString folder = withoutSlash(m_folder);
    // Must be read before anything is removed, because the manifest file is the first thing
    // deleted below; later steps use this copy in memory.
    const std::optional<platform::InstallManifest> manifest = installationManifest(folder);
    if (!manifest) {
        show(QStringLiteral("Nothing removed."),
             QStringLiteral("No Qo installation is recorded in ") + folder + QStringLiteral("."));
        return;
    }
    const QDir dir(folder);
    const auto owned = [&manifest](const QString &name) { return manifest->names.contains(name); };

    show(QStringLiteral("Removing Qo registry values."), QStringLiteral("Working..."));
    QFile::remove(dir.filePath(QString::fromLatin1(platform::kInstallManifestFile)));
    removeOutsideEntries(*manifest);
    show({}, QStringLiteral("Done."));

    show(QStringLiteral("Removing Qo desktop icon."), QStringLiteral("Working..."));
    removeDesktopIcon(*manifest);

    m_progress.setAction(QStringLiteral("Removing Qo files."));
    for (const QString &name : installationFolders()) {
        show({}, QStringLiteral("Removing ") + name + QStringLiteral("..."));
        const QFileInfo info(dir.filePath(name));
        // A folder goes only if it is in the fixed list, recorded in the manifest, and a real
        // directory rather than a link. It is moved to the trash, while the single files below are
        // deleted outright.
        if (owned(name) && isPlainEntry(info) && info.isDir()) {
            QString ignored;
            m_desk.moveToTrash(info.filePath(), &ignored); // what the trash answers does not stop the rest
        }
    }

    show({}, QStringLiteral("Removing files in main Qo folder..."));
    for (const QString &name : installationFiles()) {
        const QFileInfo info(dir.filePath(name));
        if (!owned(name) || !isPlainEntry(info) || info.isDir())
            continue;
        QFile file(info.filePath());
        // A failed deletion is reported and the loop goes on with the next file.
        if (!file.remove())
            m_desk.ask(BoxStyle::Information, BoxButtons::Ok,
                       QStringLiteral("Unable to delete : ") + info.filePath() + QStringLiteral(" : ") +
                           file.errorString());
    }

    show(QStringLiteral("Finished removing Qo!"), QStringLiteral("Done......"));
    // The closing text stays up for a second before the process ends. The callback holds `this`,
    // so the uninstaller must live at least that long.
    m_desk.after(1000, [this] { m_desk.endProcess(); });
}

} // namespace qo::tools
