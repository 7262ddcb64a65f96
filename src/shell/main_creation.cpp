// SPDX-License-Identifier: GPL-3.0-or-later
// FormCreate's steps, headless.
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

class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void must(bool ok, const QString &error)
{
    if (!ok)
        throw StepFailed(error.toStdString());
}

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
        if (QFileInfo(name).isDir())
            continue;
        must(here.mkdir(name), QStringLiteral("Cannot create the folder %1").arg(QDir::current().filePath(name)));
        if (name == QLatin1String(names::kBlobsDir)) {
            // Sprites kept in AppDir by older clients move into the new folder.
            for (const QString &blob : here.entryList({QStringLiteral("*.blb")}, QDir::Files)) {
                const QString target = name + QLatin1Char('/') + blob;
                QFile::remove(target);
                if (QFile::copy(blob, target))
                    QFile::remove(blob);
            }
        }
    }
}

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
    QFile::remove(bad);
    QFile::rename(file, bad);
    log.step(" AV macro file damaged, renamed to " + text::toWire(bad) + ", using blank macros...");
    must(avatars::writeAvMacroFile(file, state.avMacros, &error), error);
}

} // namespace

DisplayRequest readDisplayRequest(const QList<QByteArray> &iniLines)
{
    DisplayRequest r;
    for (const QByteArray &raw : iniLines) {
        const QByteArray line = trimSettingLine(raw);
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

CreationResult runMainCreation(ShellState &state, StartupLog &log, CreationHost &host)
{
    CreationResult result;
    try {
        // 1
        state.clientVersionNumber = 1.0;
        state.vistaDelta = 22;
        const platform::KernelVersion kernel = host.kernel();
        state.kernelMajor = kernel.major;
        state.kernelMinor = kernel.minor;
        state.appDir = QDir::currentPath() + QLatin1Char('/');
        state.closingFlag = "False";
        // 2
        if (!QFileInfo::exists(QString::fromLatin1(names::kForceXpFile)) && kernel.major < kMinimumKernelMajor) {
            log.writeHeader(oldSystemRefusal());
            result.outcome = CreationOutcome::Refused;
            return result;
        }
        // 4
        QByteArray skippedSwitch;
        const ScreenFacts screen = host.screen();
        if (screen.width < 1024 || screen.height < 768) {
            QList<QByteArray> ini;
            const QString iniPath = QString::fromLatin1(names::kSettingsFile);
            if (QFileInfo::exists(iniPath))
                files::readLines(iniPath, &ini);
            const DisplayRequest request = readDisplayRequest(ini);
            if (!request.allowed) {
                log.writeHeader(smallDesktopRefusal(screen.width, screen.height));
                result.outcome = CreationOutcome::Refused;
                return result;
            }
            state.savedScreenWidth = screen.width;
            state.savedScreenHeight = screen.height;
            if (request.width > screen.width && request.height > screen.height) {
                // The saved sizes stay as a switch would leave them; the switch itself is skipped.
                platform::changeDisplayMode(request.width, request.height);
                skippedSwitch = QByteArray::number(request.width) + "x" + QByteArray::number(request.height);
            } else {
                state.savedScreenWidth = -1;
                state.savedScreenHeight = -1;
            }
        }
        // 5: the initial-state table is ShellState's own initialisers.
        state.mediaPort = 8080;
        state.cards.fill(QByteArrayLiteral("0"));
        // 6: everything already lives in AppDir, the current folder since the process entry.
        // 7
        state.stopwatchStart = QDateTime::currentDateTime();
        // 8
        state.messageMapOpen = host.openMessageMap();
        // 9
        if (screen.dpi == 120) {
            state.propsFormShortHeight = 402;
            state.propsFormTallHeight = 479;
        } else {
            state.propsFormShortHeight = 398;
            state.propsFormTallHeight = 475;
        }
        host.setTimerEnabled(false);
        log.setStartUpTime(tickCount());
        // 10
        {
            HeaderFacts facts;
            facts.clientVersion = state.clientVersionNumber;
            facts.kernelMajor = kernel.major;
            facts.kernelMinor = kernel.minor;
            facts.screenWidth = screen.width;
            facts.screenHeight = screen.height;
            facts.bitsPerPixel = screen.bitsPerPixel;
            facts.dpi = screen.dpi;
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
            must(log.writeHeader(startupLogHeader(facts)),
                 QStringLiteral("Cannot write %1").arg(QDir::current().filePath(log.path())));
        }
        if (!skippedSwitch.isEmpty())
            log.step(" display mode switch to " + skippedSwitch + " skipped...");
        // 11
        state.authChallenge.clear();
        for (int i = 0; i < 10; ++i)
            state.authChallenge += char('A' + QRandomGenerator::global()->bounded(26));
        // 12
        host.upgradeDefaultAvAndReadme();
        // 13
        createIfMissing(QString::fromLatin1(names::kFriendsFile), {kDefaultBuddyName, "0", "40", "195"});
        createIfMissing(QString::fromLatin1(names::kMp3DirsFile), {text::toWire(state.appDir)});
        // 14, 15: drawing surfaces belong to the room view; its host prepares them.
        log.plain("Begin CopyImage32.SetupBitmap");
        log.plain("Done CopyImage32.SetupBitmap");
        // 17-19
        state.startupCounter = 50;
        state.mouseUserIndex = -1;
        state.mp3PromptCountdown = 10;
        // 20-22
        log.step(" loading cfg...");
        {
            FavouritesFile favourites(state.appDir);
            QString error;
            auto config = favourites.loadConfig(&error);
            must(config.has_value(), error);
            state.configRec = *config;
        }
        state.myName = state.configRec.userName();
        state.serverAddress = state.configRec.server();
        state.serverPortText = QByteArray::number(state.configRec.chatPort());
        state.mediaPortText = QByteArray::number(state.configRec.mediaServerPort());
        state.mediaBaseUrl.clear();
        state.myPosX = 380;
        state.myPosY = 280;
        // 23-25
        log.step(" setting up room bitmaps...");
        log.step(" setting up work bitmap...");
        log.step(" creating user prop images...");
        log.step(" creating spot images...");
        for (int i = 1; i <= 64; ++i)
            log.step(" creating spot " + QByteArray::number(i));
        host.prepareSurfaces(log);
        // 26
        state.spotTimers.fill(0);
        state.spotDirections.fill(1);
        // 27, 28
        log.step(" spots done setting up Work AV...");
        log.step(" clearing user data...");
        // 29
        loadAvMacros(state, log);
        // 31
        createFolders();
        // 32, 33
        log.step(" initing AV Importer/Editor...");
        log.plain("Setting up cursors...");
        // 34
        host.generateCipherKeys();
        // 35, 36
        state.quickBlobsTop = 0;
        // 37
        log.step(" About To Enable Timer 1...");
        host.setTimerEnabled(true);
        // 38
        log.step(" Caching Default AV...");
        host.cacheDefaultAv();
        // 39
        log.step(" End initial setup for main form...");
        // 40
        host.createReaderThread();
    } catch (const std::exception &e) {
        result.outcome = CreationOutcome::Failed;
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

} // namespace qo::shell
