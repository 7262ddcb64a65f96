// SPDX-License-Identifier: GPL-3.0-or-later
// The show sequence's steps, headless.
#include "shell/show_sequence.h"

#include "avatars/prop_set_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "platform/qoc_handler.h"
#include "shell/password_lock.h"
#include "shell/url_dispatcher.h"
#include "shell/verify_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace qo::shell {

namespace {

// Brings the windows to their working state when the main window is shown, acting through ShowHost
// and keeping results in the shared ShellState and SettingsStore. The first run goes from the
// stored name and connection through settings, parental lock, layout, cache, captions and macros
// to the radio stations and a command-line link. Order matters: defaults enter the store before
// the settings file is read, and the lock, layout and macro steps use what was read. Once
// showSequenceDone is set, later shows take a short path.
constexpr char kBlankPropId[] = "0000000000000000";
constexpr int kMaxParentalTries = 3;
constexpr int kRoomPictureHeight = 694; // the room view's height, where the chat panel starts

QString cacheFile(const QString &appDir, const QByteArray &id)
{
    return appDir + QString::fromLatin1(names::kCacheDir) + QLatin1Char('/') + text::fromWire(id) +
           QStringLiteral(".prp");
}

} // namespace

QList<QPair<QByteArray, QByteArray>> builtInRadioStations()
{
    // Each pair holds the name first and the stream address second, the order in which
    // radioStations() reads the lines of the list file.
    return {
        {"Radio Paradise", "https://stream.radioparadise.com/mp3-128"},
        {"SomaFM Groove Salad", "https://ice1.somafm.com/groovesalad-128-mp3"},
        {"SomaFM Drone Zone", "https://ice1.somafm.com/dronezone-128-mp3"},
        {"SomaFM Secret Agent", "https://ice1.somafm.com/secretagent-128-mp3"},
        {"SomaFM Indie Pop Rocks", "https://ice1.somafm.com/indiepop-128-mp3"},
    };
}

ShowSequence::ShowSequence(ShellState &state, SettingsStore &store, StartupLog &log, ChatLog &chat, ShowHost &host)
    : m_state(state), m_store(store), m_log(log), m_chat(chat), m_host(host)
{
}

void ShowSequence::run(const QStringList &parameters)
{
    // The flag is set late in firstRun(), so a run stopped by the parental lock leaves it false
    // and the next show goes through the full first run again, password included.
    if (m_state.showSequenceDone)
        shortBranch(parameters);
    else
        firstRun(parameters);
}

void ShowSequence::shortBranch(const QStringList &parameters)
{
    m_host.showLogWindow();
    m_host.hideWindows({"AVEditorForm", "AVImporterForm", "SystemAdminForm", "ConnectForm", "PropsForm"});
    radioStations();
    commandLineLink(parameters);
}

void ShowSequence::firstRun(const QStringList &parameters)
{
    m_host.showLogWindow();
    if (m_state.logWindowSeparate)
        m_host.makeLogWindowNormal();
    m_log.step(" Main form Show routines begin...");
    askFirstName();
    fillConnectWindow();
    m_host.placeLogWindow(700, 10);
    m_store.setNumber(Setting::LogFormLeft, 700);
    m_store.setNumber(Setting::LogFormTop, 10);
    // The settings window's own defaults hold for the animation, download and NT mode boxes; these
    // four and the main window's size are set before the file is read.
    for (const Setting s : {Setting::AutoConnect, Setting::AutoReconnect, Setting::LoadDirectoryImages,
                            Setting::LoadDirectoryDescriptions})
        m_store.setChecked(s, true);
    m_store.setNumber(Setting::Form1Height, 743);
    m_store.setNumber(Setting::Form1Width, 1022);
    m_host.setMainWindowSize(1022, 743);
    readSettingsOrRegister();
    // Must follow the settings read, since the password hash comes from the store.
    if (!parentalLock())
        return; // locked: nothing but the halt happens
    m_host.setPropsWindowHeight(m_store.checked(Setting::ShowSecondPropSet) ? m_state.propsFormTallHeight
                                                                    : m_state.propsFormShortHeight);
    placeControls();
    m_log.step(" Verifing Cache...");
    // Runs before avMacros(), which takes the mere existence of a cache file as proof that the
    // prop is cached.
    verifyCache(paths::findNoCase(m_state.appDir, QString::fromLatin1(names::kCacheDir)), m_chat, m_log);
    m_log.step(" Cache Verified...");
    urlHandlerCheck();
    const QString captions = m_state.appDir + QString::fromLatin1(names::kCaptionFile);
    if (QFileInfo::exists(captions)) {
        m_log.step(" Processing Language Text...");
        readCaptionFile(captions, m_host.captionTarget(), &m_hints);
    }
    if (QFileInfo::exists(m_state.appDir + QString::fromLatin1(names::kMp3DirsFile))) {
        m_log.step(" Loading Mp3 Dirs...");
        m_host.loadMp3Dirs();
    }
    // Set before the script, macro and link steps, so a show that comes in while they run takes
    // the short branch and does not repeat the start-up.
    m_state.showSequenceDone = true;
    m_host.hideWindows({"AVEditorForm", "AVImporterForm", "UserProfileForm", "ToursForm", "ConnectForm"});
    m_store.setText(Setting::HardwareID, m_host.hardwareId());
    startupScript();
    if (m_store.checked(Setting::LoadAVMacros))
        avMacros();
    radioStations();
    commandLineLink(parameters);
}

// Asks only while record 0 still has the name kNewUserName. Cancel or an empty answer leaves that
// name in place, so the next start asks again.
void ShowSequence::askFirstName()
{
    if (m_state.configRec.userName() != kNewUserName)
        return;
    const auto answer = m_host.askText("New User Name Entry", "Please enter a name to use:", false);
    if (!answer || answer->isEmpty())
        return;
    FavouritesFile favourites(m_state.appDir);
    QString error;
    // The name is cut to its first 40 bytes, so a 45-byte answer loses its last five.
    if (!favourites.setNameInEveryRecord(answer->left(40), &error)) {
        m_log.step(" error writing the new user name: " + text::toWire(error));
        return;
    }
    // Reads record 0 back so that the connect window, filled next, shows the new name; if the read
    // fails, the old record stays in memory.
    if (auto first = favourites.read(0, &error))
        m_state.configRec = *first;
}

void ShowSequence::fillConnectWindow()
{
    const ServerFavorite &c = m_state.configRec;
    // The first character is the trust flag and the rest is the password: "Xabc" means trusted,
    // with the password "abc".
    QByteArray trust = c.trustAndPassword();
    // An empty value becomes a lone space, which gives an untrusted connection with no password.
    if (trust.isEmpty())
        trust = " ";
    // A stored secret-store reference is not shown as a password: the connect window asks its own
    // store (favourites).
    const QByteArray password = c.storesPasswordReference() ? QByteArray() : trust.mid(1);
    m_host.fillConnectWindow(c.userName(), trust.startsWith('X'), password, c.server(), c.chatPort(),
                             c.mediaServerPort());
}

void ShowSequence::readSettingsOrRegister()
{
    const QString ini = m_state.appDir + QString::fromLatin1(names::kSettingsFile);
    if (QFileInfo::exists(ini)) {
        m_log.step(" Processing Qo.ini...");
        readSettingsFile(ini, m_store, m_host.settingsHooks());
        m_log.step(" Processed Qo.ini...");
        return;
    }
    m_log.step(" Qo.ini not found, creating desktop icon and qoc protocol...");
    // A registration that fails is logged and skipped: the client runs without it.
    try {
        m_host.addShortcut();
        m_host.registerUrlScheme("Launches Qo, Velmora Ostrevin", "qoc", m_host.programPath());
    } catch (const std::exception &e) {
        m_log.step(QByteArray(" error registering the desktop icon and qoc protocol: ") + e.what());
    }
    m_host.updateTaskButtons();
}

bool ShowSequence::parentalLock()
{
    const QByteArray hash = m_store.text(Setting::ClientPasswordHash);
    if (hash.isEmpty()) {
        m_host.unlockMainWindow();
        return true;
    }
    m_log.step(" Parental Lock Found requesting Password...");
    // Cancel counts as a wrong answer: the lock cannot be skipped.
    for (int failures = 0; failures < kMaxParentalTries; ++failures) {
        const bool first = failures == 0;
        const QByteArray answer =
            m_host
                .askText(first ? "Parental Lock" : "Parental Lock - Incorrect Password",
                         first ? "Please enter the password:" : "Please enter the correct password:", true)
                .value_or(QByteArray());
        // An empty answer, which is also what Cancel turns into, fails before any hash check and
        // uses up one of the three tries.
        if (!answer.isEmpty() && verifyPassword(answer, hash)) {
            // The window shows the password for the run, as before; unchanged, the hash is kept.
            m_store.setText(Setting::ClientPassword, answer);
            m_store.setText(Setting::ClientPasswordVerified, answer);
            m_host.unlockMainWindow();
            return true;
        }
    }
    m_log.step(" Parental Lock Password Invalid 3 Times...");
    m_host.lockDown();
    return false;
}

void ShowSequence::placeControls()
{
    if (m_store.checked(Setting::TextBoxOnTop)) {
        m_host.placeChatPanels(0, 22);
        return;
    }
    const QByteArray text = m_store.text(Setting::VistaDeltaEdit);
    // Keeps the offset within 0..60, so 75 becomes 60 and -5 becomes 0.
    m_state.vistaDelta = std::clamp(wholeNumber(text), 0, 60);
    if (m_state.vistaDelta < 1)
        m_state.vistaDelta = 0;
    const int height = kRoomPictureHeight;
    // With an offset of 22 the panel starts at 694 - 22 = 672; with VistaOffset unchecked it
    // starts at 694.
    m_host.placeChatPanels(m_store.checked(Setting::VistaOffset) ? height - m_state.vistaDelta : height, 0);
}

// Only reports a mismatch, in the chat and the log, and changes no registration. It runs after
// readSettingsOrRegister(), so a first start compares against the handler as it stands after the
// registration attempt.
void ShowSequence::urlHandlerCheck()
{
    // The slash is added because the folder is compared as exact text with the one from
    // commandFolder(); a different letter case also counts as a conflict.
    const QString program = QFileInfo(m_host.programPath()).absolutePath() + QLatin1Char('/');
    const QString handler = platform::commandFolder(m_host.qocHandler());
    if (program == handler)
        return;
    const QByteArray text =
        "Qo Dir/qoc: conflict Dir=[" + text::toWire(program) + "] qoc=[" + text::toWire(handler) + "]";
    m_chat.addChatLine(text);
    m_log.step(" " + text);
}

void ShowSequence::startupScript()
{
    const QString script = m_state.appDir + QString::fromLatin1(names::kScriptsDir) + QStringLiteral("/QOCInit.pas");
    if (!QFileInfo::exists(script))
        return;
    m_log.step(" QOCInit.pas being processed...");
    QFile f(script);
    if (f.open(QIODevice::ReadOnly))
        m_host.runClientScript(f.readAll());
}

// Works in two passes: the first copies missing props from the active prop set into the cache, the
// second draws each macro's first prop.
void ShowSequence::avMacros()
{
    m_log.step(" Caching AV Macros...");
    const avatars::PropSetFile set(m_state.appDir + m_state.activePropSetFile);
    bool allCached = true;
    QList<QByteArray> wanted;
    for (const avatars::AvMacroRec &macro : m_state.avMacros) {
        for (int k = 1; k <= macro.propCount(); ++k) {
            const QByteArray id = macro.propId(k);
            // Ids already in the cache are listed too, so one missing file makes the scan below
            // write every wanted prop it finds in the set, not just the missing one.
            wanted << id;
            if (!QFileInfo::exists(cacheFile(m_state.appDir, id)))
                allCached = false;
        }
    }
    if (!allCached) {
        m_chat.addChatLine("Caching AV Macros (this could take a few moments).");
        const int count = set.count();
        for (int i = 0; i < count; ++i) {
            const auto rec = set.read(i);
            // The id becomes a file name, so a record whose id is not a safe name is passed over.
            if (rec && wanted.contains(rec->id()) && paths::isSafeName(text::fromWire(rec->id())))
                files::writeAtomically(cacheFile(m_state.appDir, rec->id()), rec->bytes());
        }
    }
    m_log.step(" Found AV Macros Have Been Cached...");
    m_log.step(" Drawing AV Macros...");
    for (int slot = 1; slot <= avatars::kAvMacroCount; ++slot) {
        const QByteArray id = m_state.avMacros[slot - 1].propId(1);
        std::optional<avatars::PropRec> prop;
        QFile cached(cacheFile(m_state.appDir, id));
        if (cached.open(QIODevice::ReadOnly)) {
            prop = avatars::PropRec::fromBytes(cached.readAll());
        } else if (auto found = set.findById(id)) {
            // The set is searched only when the cache file cannot be opened; the prop found is
            // drawn now and also cached for the next start.
            prop = found->second;
            if (paths::isSafeName(text::fromWire(id)))
                files::writeAtomically(cacheFile(m_state.appDir, id), prop->bytes());
        }
        // A first prop of kBlankPropId marks an empty macro, so finding no picture for it is not
        // reported.
        if (!prop && id != kBlankPropId)
            m_chat.addChatLine("Error: AV Macro #" + QByteArray::number(slot) +
                               ": one or more props are missing from cache and Prop Set.");
        m_host.drawAvMacroStrip(slot, prop);
    }
    m_log.step(" AV Macros Have Been Drawn...");
}

void ShowSequence::radioStations()
{
    const QString path = m_state.appDir + QString::fromLatin1(names::kRadioListFile);
    if (!QFileInfo::exists(path)) {
        m_host.setRadioStations(builtInRadioStations());
        return;
    }
    QList<QByteArray> lines;
    files::readLines(path, &lines);
    QList<QPair<QByteArray, QByteArray>> stations;
    // Lines go in pairs, name then address; a last line without a partner is dropped, so five
    // lines give two stations. An empty file gives an empty list, not the built-in one.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        stations.append({lines[i], lines[i + 1]});
    m_host.setRadioStations(stations);
}

void ShowSequence::commandLineLink(const QStringList &parameters)
{
    if (parameters.isEmpty())
        return;
    const QByteArray link = text::toWire(parameters.front());
    m_log.step(" Command Line Paramater found[" + link + "] ...");
    // The lower-case copy serves the scheme test and the messages; the link itself is dispatched
    // in its original case, since letter case can matter in the rest of a URL.
    const QByteArray lower = link.toLower();
    if (!lower.contains("qoc://"))
        return;
    m_log.step(" Going to " + lower + " ...");
    m_chat.addChatLine("Going to URL: " + withoutTrailingSlash(lower) + " please be patient, setting up resources.");
    m_host.dispatchUrl(withoutTrailingSlash(link));
}

} // namespace qo::shell
