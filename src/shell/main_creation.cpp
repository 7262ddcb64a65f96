// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's creation, headless.
#include "shell/main_creation.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "platform/display_mode.h"
#include "shell/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

namespace qo::shell {

namespace {

// Runs the start-up sequence of the main window without widgets: it checks the system and desktop,
// writes the log header, loads or creates the data files and folders, and prepares the host.
// Refusals return early with their reason in the log. A required step that fails throws through
// must(), and runMainCreation() turns that into a Failed result with the message. Later steps
// build on earlier ones, so their order matters: the files are looked up for the log header before
// missing ones are created, and the timer stays off until the data is loaded.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `error` is a reference, so a call in the first argument can fill the same string and its text is
// still seen here, whichever argument is evaluated first.
void must(bool ok, const QString &error)
{
    if (!ok)
        throw StepFailed(error.toStdString());
}

// A file that exists is left alone whatever it holds, so the user's own entries survive each
// start.
void createIfMissing(const QString &name, const QList<QByteArray> &lines)
{
    if (QFileInfo::exists(name))
        return;
    QString error;
    must(files::writeLines(name, lines, files::Access::Normal, &error), error);
}

void createFolders()
{
    const char *const folders[] = {names::kDownloadsDir, names::kAvDefsDir, names::kMediaDir, names::kSoundsDir,
                                   names::kCacheDir,     names::kScriptsDir, names::kPropsDir, names::kBlobsDir};
    QDir here(QStringLiteral("."));
    for (const char *folder : folders) {
        const QString name = QString::fromLatin1(folder);
        // A plain file bearing the folder's name is not a folder, so mkdir is tried, fails and
        // ends the start.
        if (QFileInfo(name).isDir())
            continue;
        must(here.mkdir(name), QStringLiteral("Cannot create the folder %1").arg(QDir::current().filePath(name)));
        // Reached only in the run that creates the folder; later starts skip it above and leave
        // *.blb files where they are.
        if (name == QLatin1String(names::kBlobsDir)) {
            // Sprites kept in AppDir by older clients move into the new folder.
            for (const QString &blob : here.entryList({QStringLiteral("*.blb")}, QDir::Files)) {
                const QString target = name + QLatin1Char('/') + blob;
                // The original goes only after its copy has succeeded. A failed copy leaves the
                // sprite in place and does not stop the start.
                if (files::copyAtomically(blob, target))
                    QFile::remove(blob);
            }
        }
    }
}

// The blank macros are set first, so both the missing-file and the damaged-file path can write
// them out and leave the state matching the new file.
void loadAvMacros(ShellState &state, StartupLog &log)
{
    state.avMacros = avatars::blankAvMacros();
    const QString file = QString::fromLatin1(avatars::kDefaultMacroFile);
    QString error;
    if (!QFileInfo::exists(file)) {
        must(avatars::writeAvMacroFile(file, state.avMacros, &error), error);
        return;
    }
    if (auto macros = avatars::readAvMacroFile(file, &error)) {
        state.avMacros = *macros;
        return;
    }
    // A damaged file is kept aside and the blank macros are used.
    const QString bad = file + QStringLiteral(".bad");
    // QFile::rename does not overwrite an existing file, so an earlier .bad file has to go first.
    // Only the latest damaged file is kept.
    QFile::remove(bad);
    QFile::rename(file, bad);
    log.step(" AV macro file damaged, renamed to " + text::toWire(bad) + ", using blank macros...");
    must(avatars::writeAvMacroFile(file, state.avMacros, &error), error);
}

} // namespace

// Lines are applied in order, so a later RESW= or RESH= wins, while one SETRES=ON is enough to
// allow the switch.
DisplayRequest readDisplayRequest(const QList<QByteArray> &iniLines)
{
    DisplayRequest r;
    for (const QByteArray &raw : iniLines) {
        const QByteArray line = trimSettingLine(raw);
        // Upper-casing the first five characters lets "resw=1280" match as well. The first "=" is
        // then at index 4, and the number starts at 5.
        const QByteArray head = line.left(5).toUpper();
        const qsizetype eq = line.indexOf('=');
        if (head == "RESW=")
            r.width = wholeNumber(line.mid(eq + 1));
        if (head == "RESH=")
            r.height = wholeNumber(line.mid(eq + 1));
        if (line == "SETRES=ON")
            r.allowed = true;
    }
    return r;
}

QList<QByteArray> oldSystemRefusal()
{
    return {"We are sorry, but Qo requires Windows 2000 or XP(or newer).", "Loading of Qo canceled.",
            "Windows versions prior to Windows 2000 are not supported."};
}

QList<QByteArray> smallDesktopRefusal(int width, int height)
{
    return {"We are sorry, but Qo requires that the Windows Desktop be set to 1024x768 or larger.",
            "Your Windows Desktop appears to be set to " + QByteArray::number(width) + "x" +
                QByteArray::number(height) + ".",
            "You may change the Desktop by right clicking on it in an area without an icon.",
            "Then select Properties. Then click the Settings tab.",
            "Select atleast 1024x768 for the desktop size.",
            "Be sure to enable 32 bit or \"true color\" mode as well.",
            "Then please run Qo again to use it. Thanks."};
}

// The caller must look at the outcome: after a refusal or a failure, `state` and `host` keep
// whatever the steps before it had set.
CreationResult runMainCreation(ShellState &state, StartupLog &log, CreationHost &host)
{
    CreationResult result;
    try {
        // The version, the system, AppDir; too old a system refuses the start.
        state.clientVersionNumber = 1.0;
        state.vistaDelta = 22;
        const platform::KernelVersion kernel = host.kernel();
        // The slash at the end is needed, because file names are appended directly to this path
        // below.
        state.appDir = QDir::currentPath() + QLatin1Char('/');
        // The presence of the force file skips the kernel check, whatever version the host
        // reports.
        if (!QFileInfo::exists(QString::fromLatin1(names::kForceXpFile)) && kernel.major < kMinimumKernelMajor) {
            log.writeHeader(oldSystemRefusal());
            result.outcome = CreationOutcome::Refused;
            return result;
        }
        // A desktop below 1024 x 768 refuses the start unless the settings file allows a display
        // switch, which is never made here.
        QByteArray skippedSwitch;
        const ScreenFacts screen = host.screen();
        // One short side is enough: 1280 x 720 is also treated as too small.
        if (screen.width < 1024 || screen.height < 768) {
            QList<QByteArray> ini;
            const QString iniPath = QString::fromLatin1(names::kSettingsFile);
            if (QFileInfo::exists(iniPath))
                files::readLines(iniPath, &ini);
            // Without a settings file the list stays empty, so the request is not allowed and the
            // start is refused.
            const DisplayRequest request = readDisplayRequest(ini);
            if (!request.allowed) {
                log.writeHeader(smallDesktopRefusal(screen.width, screen.height));
                result.outcome = CreationOutcome::Refused;
                return result;
            }
            state.savedScreenWidth = screen.width;
            state.savedScreenHeight = screen.height;
            // Both sides must grow. From 800 x 600, a request for 1024 x 768 qualifies, but 1280 x
            // 600 does not and sets both saved sizes to -1.
            if (request.width > screen.width && request.height > screen.height) {
                // The saved sizes stay as a switch would leave them; the switch itself is skipped.
                platform::changeDisplayMode(request.width, request.height);
                // Only remembered here, because the log's header has not been written yet; the
                // step is logged after it.
                skippedSwitch = QByteArray::number(request.width) + "x" + QByteArray::number(request.height);
            } else {
                state.savedScreenWidth = -1;
                state.savedScreenHeight = -1;
            }
        }
        // The initial state is each owner's own initialisers; everything lives in AppDir, the
        // current folder since the process entry.
        state.stopwatchStart = QDateTime::currentDateTime();
        state.messageMapOpen = host.openMessageMap();
        // The props window's heights follow the screen's DPI.
        if (screen.dpi == 120) {
            state.propsFormShortHeight = 402;
            state.propsFormTallHeight = 479;
        } else {
            state.propsFormShortHeight = 398;
            state.propsFormTallHeight = 475;
        }
        // The timer stays off while the data is being set up. A step that throws before the end
        // leaves it off.
        host.setTimerEnabled(false);
        log.setStartUpTime(tickCount());
        // The start-up log's header.
        {
            HeaderFacts facts;
            facts.clientVersion = state.clientVersionNumber;
            facts.kernelMajor = kernel.major;
            facts.kernelMinor = kernel.minor;
            facts.screenWidth = screen.width;
            facts.screenHeight = screen.height;
            facts.bitsPerPixel = screen.bitsPerPixel;
            facts.dpi = screen.dpi;
            // Taken before the configuration is loaded, which may create this file, so the header
            // tells what the start found. The lookup ignores case, as FavouritesFile does, or a
            // differently spelled file would be logged as missing.
            facts.haveCfg = QFileInfo::exists(paths::findNoCase(state.appDir, QString::fromLatin1(names::kFavouritesFile)));
            facts.haveIni = QFileInfo::exists(state.appDir + QString::fromLatin1(names::kSettingsFile));
            facts.haveSkin = QFileInfo::exists(state.appDir + QString::fromLatin1(names::kSkinFile));
            const platform::MemoryStatus memory = host.memory();
            facts.availPhys = memory.availPhys;
            facts.totalPhys = memory.totalPhys;
            facts.memoryLoad = memory.memoryLoad;
            facts.appDir = text::toWire(state.appDir);
            facts.qocHandler = text::toWire(host.qocHandler());
            facts.now = QDateTime::currentDateTime();
            // A log that cannot be written fails the whole start, unlike the settings read above,
            // whose result is not checked.
            must(log.writeHeader(startupLogHeader(facts)),
                 QStringLiteral("Cannot write %1").arg(QDir::current().filePath(log.path())));
        }
        if (!skippedSwitch.isEmpty())
            log.step(" display mode switch to " + skippedSwitch + " skipped...");
        // A staff challenge of ten random capitals until a server sends one.
        QByteArray challenge;
        for (int i = 0; i < 10; ++i)
            challenge += char('A' + QRandomGenerator::global()->bounded(26));
        host.setAuthChallenge(challenge);
        host.upgradeDefaultAvAndReadme();
        // The friends and MP3 folder files a new data folder starts with.
        createIfMissing(QString::fromLatin1(names::kFriendsFile), {kDefaultBuddyName, "0", "40", "195"});
        createIfMissing(QString::fromLatin1(names::kMp3DirsFile), {text::toWire(state.appDir)});
        // The room view's pictures are the frame's own, made with it.
        log.plain("Begin CopyImage32.SetupBitmap");
        log.plain("Done CopyImage32.SetupBitmap");
        // The own configuration, record 0 of the favourites file.
        log.step(" loading cfg...");
        {
            FavouritesFile favourites(state.appDir);
            QString error;
            auto config = favourites.loadConfig(&error);
            // Must come before the dereference below: without a configuration the start ends with
            // the message from loadConfig().
            must(config.has_value(), error);
            state.configRec = *config;
        }
        log.step(" setting up room bitmaps...");
        log.step(" setting up work bitmap...");
        log.step(" creating user prop images...");
        log.step(" creating spot images...");
        for (int i = 1; i <= 64; ++i)
            log.step(" creating spot " + QByteArray::number(i));
        log.step(" spots done setting up Work AV...");
        log.step(" clearing user data...");
        loadAvMacros(state, log);
        createFolders();
        log.step(" initing AV Importer/Editor...");
        log.plain("Setting up cursors...");
        host.generateCipherKeys();
        log.step(" About To Enable Timer 1...");
        // Switched on only after the configuration, macros, folders and cipher keys are ready, so
        // a tick does not meet them half made.
        host.setTimerEnabled(true);
        log.step(" Caching Default AV...");
        host.cacheDefaultAv();
        // The reader thread is made when the tick starts it.
        log.step(" End initial setup for main form...");
    } catch (const std::exception &e) {
        // Files and folders already created stay, and the next start finds them and skips their
        // creation.
        result.outcome = CreationOutcome::Failed;
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

} // namespace qo::shell
