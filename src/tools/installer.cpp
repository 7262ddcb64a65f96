// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/installer.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "platform/install_manifest.h"
#include "platform/module_loader.h"
#include "platform/qoc_handler.h"
#include "shell/default_av.h"
#include "shell/favourites_file.h"
#include "shell/main_controls.h"
#include "shell/main_creation.h"
#include "tools/install_layout.h"
#include "tools/setup_assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qo::tools {

namespace {

// Joins the path only and does not check that anything exists there. The name is read as Latin-1.
QString in(const QString &folder, const char *name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// Writes `data` to a file that does not exist yet; an existing file is left alone.
bool writeIfMissing(const QString &path, const QByteArray &data, QString *error)
{
    // An existing file counts as success, so installing again keeps a chime or room picture that
    // the user has replaced.
    if (QFileInfo::exists(path))
        return true;
    return files::writeAtomically(path, data, files::Access::Normal, error);
}

} // namespace

FolderKind folderKind(const QString &folder)
{
    const QFileInfo info(folder);
    // exists() follows links, so it is false for a link whose target is gone. The isSymLink() test
    // sends such a link on to NotFolder instead of Missing, where install() would try to create a
    // folder over it.
    if (!info.exists() && !info.isSymLink())
        return FolderKind::Missing;
    if (!info.isDir())
        return FolderKind::NotFolder;
    const QDir dir(folder);
    // Hidden and System entries are listed too. Without them a folder holding just dot files would
    // look empty and be taken over.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList logs = logFiles();
    bool onlyLogs = true;
    for (const QString &e : entries) {
        // One marker settles the answer whatever else is in the folder, so an installation with
        // the user's own files in it is still accepted. With no marker, a start-up log alone gives
        // Empty, and a log beside notes.txt gives Other.
        if (e == QLatin1String(platform::kInstallManifestFile) || e == QLatin1String(names::kFavouritesFile))
            return FolderKind::Installation;
        if (!logs.contains(e))
            onlyLogs = false;
    }
    return onlyLogs ? FolderKind::Empty : FolderKind::Other;
}

QList<QByteArray> smallScreenLines(int width, int height)
{
    QList<QByteArray> lines = shell::smallDesktopRefusal(width, height);
    // Swaps the last line of the client's refusal for the installer's own. The list must not be
    // empty, since back() needs an element.
    lines.back() = "Then please run SetupQo again to use it. Thanks.";
    return lines;
}

Installer::Installer(SetupDesk &desk, platform::ProcessRunner &runner, QString programFile)
    : m_desk(desk), m_runner(runner), m_programFile(std::move(programFile))
{
}

bool Installer::startChecks(const QString &appDir, int kernelMajor)
{
    QList<QByteArray> refusal;
    const QString forceXp = QDir(QFileInfo(m_programFile).absolutePath()).filePath(names::kForceXpFile);
    const QSize screen = m_desk.screenSize();
    // The override file is looked for beside the running program, not in appDir, and it lifts the
    // system check alone: the screen test below still runs. A screen of 1024 x 768 passes, while
    // 1280 x 720 is refused for its height.
    if (kernelMajor < shell::kMinimumKernelMajor && !QFileInfo::exists(forceXp))
        refusal = shell::oldSystemRefusal();
    else if (screen.width() < 1024 || screen.height() < 768)
        refusal = smallScreenLines(screen.width(), screen.height());
    if (refusal.isEmpty())
        return true;
    const QString log = in(appDir, names::kStartUpLog);
    files::writeLines(log, refusal);
    // The path is captured by value because this function has returned before the timer fires. The
    // Installer itself is captured by pointer and must live until the second timer has run, 1000
    // ms from now.
    m_desk.after(500, [this, log] {
        m_desk.open(QUrl::fromLocalFile(log));
        m_desk.after(500, [this] { m_desk.endProcess(); });
    });
    return false;
}

Prefill Installer::prefill(const QString &defaultLocation, const QByteArray &defaultUserName)
{
    Prefill out{defaultLocation, defaultUserName};
    QString folder = platform::commandFolder(platform::readQocHandler());
    // The size test keeps a bare "/" whole, while "/opt/qo/" becomes "/opt/qo".
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!folder.isEmpty())
        out.location = folder;
    // Must follow the choice of location above, so that the name comes from the folder that will
    // be shown. A file that cannot be opened, or a first record that does not parse, leaves the
    // default name in place.
    QFile cfg(in(out.location, names::kFavouritesFile));
    if (cfg.open(QIODevice::ReadOnly)) {
        if (auto rec = shell::ServerFavorite::fromBytes(cfg.read(shell::kServerFavoriteSize)))
            out.userName = rec->userName();
    }
    return out;
}

bool Installer::copyProgram(const QString &target, QString *error)
{
    return copyFile(m_programFile, target, error);
}

bool Installer::copyFile(const QString &from, const QString &target, QString *error)
{
    // Happens when the installer is run from the installation it is updating. canonicalFilePath()
    // resolves links and is empty for a missing file, so the isEmpty() test keeps two missing
    // paths from counting as the same file.
    const QString source = QFileInfo(from).canonicalFilePath();
    if (!source.isEmpty() && source == QFileInfo(target).canonicalFilePath())
        return true; // already in place
    // A running client cannot be overwritten, and a copy cut off midway must not replace a
    // working one: the copy goes to a temporary name first and is renamed over the old file.
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a leftover from an interrupted run would make every
    // later copy fail.
    QFile::remove(temporary);
    QFile in(from);
    if (!in.copy(temporary)) {
        *error = in.errorString();
        QFile::remove(temporary);
        return false;
    }
    // Set before the rename, so the program never stands under its final name without the right to
    // execute.
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // std::rename() replaces an existing target in one step, where QFile::rename() would refuse.
    // The temporary file is in the same folder, so the rename stays on one file system, and a
    // running client keeps the old file it has open.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Returns true when the user asked for another try, and install() then runs all the steps again.
// After a "No" the installation goes on without that file, which is why laterSteps() checks that
// the program exists before using it.
bool Installer::firstSteps(const QString &folder, const QByteArray &userName)
{
    bool again = false;
    QString error;
    if (!copyProgram(in(folder, names::kProgramFile), &error) &&
        m_desk.ask(BoxStyle::Error, BoxButtons::YesNo, "Error " + error + " Installing, Try Again?") ==
            BoxAnswer::Yes)
        again = true;
    // The program's modules go beside the installed program; one missing beside this program only
    // leaves its feature off there.
    const QDir programDir = QFileInfo(m_programFile).absoluteDir();
    for (const QString &module : platform::moduleFiles()) {
        error.clear();
        const QString source = programDir.filePath(module);
        if (QFileInfo::exists(source) && !copyFile(source, QDir(folder).filePath(module), &error) &&
            m_desk.ask(BoxStyle::Error, BoxButtons::YesNo, "Error " + error + " Installing, Try Again?") ==
                BoxAnswer::Yes)
            again = true;
    }
    error.clear();
    // The relay is the same program under a second name. writeManifest() records its path as the
    // uninstall command.
    if (!copyProgram(in(folder, names::kRelayFile), &error) &&
        m_desk.ask(BoxStyle::Error, BoxButtons::YesNo, "Error " + error + " creating removeqo.exe, Try Again?") ==
            BoxAnswer::Yes)
        again = true;
    const QString cfg = in(folder, names::kFavouritesFile);
    error.clear();
    // Favourites already there are never overwritten, even when a different user name was typed.
    // The answer to this box and to the readme's is ignored, so neither failure causes another
    // pass.
    if (!userName.isEmpty() && !QFileInfo::exists(cfg) &&
        !files::writeAtomically(cfg, installedFavourites(userName), files::Access::Secret, &error))
        m_desk.ask(BoxStyle::Error, BoxButtons::OkNo, "Error " + error + " saving username.");
    error.clear();
    // Replaced on every installation: the notices follow the program that was installed.
    if (!files::writeLines(in(folder, names::kReadmeFile), setupNoticeLines(), files::Access::Normal, &error))
        m_desk.ask(BoxStyle::Error, BoxButtons::OkNo, "Error " + error + " saving readme.");
    return again;
}

bool Installer::writeManifest(const QString &folder, QString *error)
{
    const QString path = in(folder, platform::kInstallManifestFile);
    platform::InstallManifest m;
    // Starting from the old manifest keeps the names it already recorded. The fields below are
    // then overwritten and just the missing names added, so repeated installations do not pile up
    // duplicates.
    if (QFileInfo::exists(path))
        platform::readInstallManifest(path, &m);
    m.displayName = QString::fromLatin1(kUninstallDisplayName);
    m.keyName = QString::fromLatin1(kUninstallKeyName);
    m.uninstallString = in(folder, names::kRelayFile);
    m.folder = folder;
    // The folder was new, empty or an installation when it was taken: every name of the
    // installation's lists in it is Qo's, whether the installer or the client makes it.
    for (const QString &n : installationNames()) {
        if (!m.names.contains(n))
            m.names << n;
    }
    return platform::writeInstallManifest(path, m, error);
}

bool Installer::writeDefaultAvs(const QString &folder, QString *error)
{
    const QString cache = in(folder, names::kCacheDir);
    if (!QDir().mkpath(cache)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(cache);
        return false;
    }
    if (!QFileInfo::exists(in(folder, names::kDefaultAvProp)) &&
        !avatars::writePropFile(in(folder, names::kDefaultAvProp), defaultProp(1), error))
        return false;
    const QString setPath = in(folder, names::kDefaultPropSetFile);
    if (!QFileInfo::exists(setPath)) {
        // Written record by record under a temporary name: a set cut off midway is never taken
        // for the default set.
        files::AtomicWriter set(setPath);
        bool ok = set.open();
        // Props are numbered from 1 to kDefaultPropCount inclusive. The first failed write ends
        // the loop, and the test after it then skips commit().
        for (int k = 1; ok && k <= kDefaultPropCount; ++k)
            ok = set.write(defaultProp(k).bytes());
        if (!ok || !set.commit()) {
            *error = set.errorString();
            return false;
        }
    }
    const QString macros = in(folder, names::kDefaultAvMacroFile);
    if (!QFileInfo::exists(macros) && !avatars::writeAvMacroFile(macros, defaultAvMacros(), error))
        return false;
    return true;
}

void Installer::logLine(const QString &folder, const QByteArray &line)
{
    // Logging is best effort: when the log cannot be opened the line is dropped and the
    // installation carries on.
    QFile log(in(folder, names::kStartUpLog));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line + "\r\n");
}

bool Installer::laterSteps(const QString &folder, const InstallOptions &options, QString *error)
{
    // Comes first so that a failure further down can be retried. The folder holds the program by
    // now, and without a manifest or a favourites file folderKind() would call it Other and refuse
    // the next press of the button.
    if (!writeManifest(folder, error))
        return false;
    const QString program = in(folder, names::kProgramFile);
    const QString relay = in(folder, names::kRelayFile);
    const platform::RegistrationLog log{[this, folder](const QByteArray &line) { logLine(folder, line); }, nullptr};
    if (options.desktopIcon) {
        // A missing program or desktop folder is logged and does not stop the installation. The
        // message names the program if that is what is missing, otherwise the desktop folder.
        if (QFileInfo::exists(program) && QFileInfo(platform::desktopFolder()).isDir())
            platform::addDesktopShortcut(platform::LaunchTarget{program, folder, {}, folder}, log);
        else
            logLine(folder, " The desktop icon was not made: " + text::toWire(QFileInfo::exists(program)
                                                                                  ? platform::desktopFolder()
                                                                                  : program) +
                                " is missing.");
    }
    if (options.registerScheme && QFileInfo::exists(program))
        platform::registerUrlScheme(QString::fromLatin1(kSchemeDescription), QString::fromLatin1(kScheme),
                                    platform::LaunchTarget{program, folder, relay, folder}, m_runner, log);
    if (options.defaultAvs && !writeDefaultAvs(folder, error))
        return false;
    if (options.sounds) {
        for (const QString &chime : chimeFiles()) {
            if (!writeIfMissing(QDir(folder).filePath(chime), chimeMidi(chime), error))
                return false;
        }
    }
    if (!writeIfMissing(in(folder, names::kRoomPictureFile), defaultRoomJpeg(), error))
        return false;
    if (options.tutorial)
        m_desk.open(QUrl(QString::fromLatin1(shell::webPage("/tutorials/"))));
    // The end of the process is scheduled only here, after every step that can fail, so a failed
    // installation leaves the window open. With runQo the client starts at 200 ms and this process
    // ends at 700 ms; without it the end comes at 500 ms.
    if (options.runQo) {
        const QString qoHome = platform::LaunchTarget{program, folder, {}, {}}.qoHome();
        m_desk.after(200, [this, program, folder, qoHome] {
            m_desk.start(program, {}, folder, qoHome);
            m_desk.after(500, [this] { m_desk.endProcess(); });
        });
    } else {
        m_desk.after(500, [this] { m_desk.endProcess(); });
    }
    return true;
}

bool Installer::install(const QString &location, const QByteArray &userName, const InstallOptions &options)
{
    if (location.isEmpty() || !QDir::isAbsolutePath(location)) {
        m_desk.ask(BoxStyle::Error, BoxButtons::Ok,
                   QStringLiteral("Please choose a folder for Qo by its full path (it starts with \"/\")."));
        return false;
    }
    // Tidied before the folder is judged: "/opt//qo/" becomes "/opt/qo".
    const QString chosen = QDir::cleanPath(location);
    const FolderKind kind = folderKind(chosen);
    if (kind == FolderKind::Other || kind == FolderKind::NotFolder) {
        m_desk.ask(BoxStyle::Error, BoxButtons::Ok,
                   chosen + QStringLiteral(" is not empty and holds no Qo installation. Please choose a new or "
                                           "empty folder, or the folder of an installation of Qo."));
        return false;
    }
    // mkdir() creates the last folder of the path only, so the parent must already exist.
    if (kind == FolderKind::Missing && !QDir().mkdir(chosen)) {
        m_desk.ask(BoxStyle::Error, BoxButtons::Ok, QStringLiteral("Cannot create the folder ") + chosen);
        return false;
    }
    // Links are resolved once the folder exists, so the manifest, the shortcut and the scheme
    // handler all record the real path. The chosen path is the fallback when it cannot be
    // resolved.
    const QString canonical = QFileInfo(chosen).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? chosen : canonical;
    // There is no limit on the tries: the loop ends when a pass has no failure that the user
    // answers with "Yes".
    while (firstSteps(folder, userName)) {
    }
    QString error;
    if (!laterSteps(folder, options, &error)) {
        m_desk.ask(BoxStyle::Error, BoxButtons::Ok, error);
        return false;
    }
    return true;
}

} // namespace qo::tools
