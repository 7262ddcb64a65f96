// SPDX-License-Identifier: GPL-3.0-or-later
// What the shell's sequences ask of the running client — the main window's creation, its first
// show, the settings file's side effects, the caption file and the close — answered on the windows
// and the other families.
#pragma once

#include "shell/caption_file.h"
#include "shell/main_creation.h"
#include "shell/settings_file.h"
#include "shell/show_sequence.h"
#include "shell/shutdown_sequence.h"

#include <optional>

namespace qo::app {

// Gathers five host interfaces in one object, so that the shell's sequences can drive the client
// without knowing its windows or families. A sequence calls through its own interface and the
// object passes the request on to ClientParts. Creation comes first, then the first show, and the
// shutdown group last; settings and caption requests can come from within the show, which gets
// those two interfaces from this same object. ClientParts is only declared here, which keeps its
// headers out of this one.
struct ClientParts;

class ShellHosts final : public shell::CreationHost,
                         public shell::ShowHost,
                         public shell::ShutdownHost,
                         public shell::CaptionTarget,
                         public shell::SettingsHooks {
public:
    explicit ShellHosts(ClientParts &parts) : m_parts(parts) {}

    // CreationHost
    shell::ScreenFacts screen() const override;
    // Const for the callers, yet the first call fills the mutable cache.
    QString qocHandler() const override;
    // False means that the hand-off socket could not be opened.
    bool openMessageMap() override;
    void setTimerEnabled(bool on) override;
    void setAuthChallenge(const QByteArray &challenge) override;
    void upgradeDefaultAvAndReadme() override;
    void generateCipherKeys() override;
    void cacheDefaultAv() override;

    // ShowHost
    void showLogWindow() override;
    void makeLogWindowNormal() override;
    // An empty optional is distinct from an empty answer, so callers must test for it before
    // reading the text.
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked) override;
    void fillConnectWindow(const QByteArray &name, bool trusted, const QByteArray &password, const QByteArray &server,
                           int port, int mediaPort) override;
    void placeLogWindow(int left, int top) override;
    void setMainWindowSize(int width, int height) override;
    void addShortcut() override;
    void registerUrlScheme(const QByteArray &description, const QByteArray &scheme, const QString &programPath) override;
    void setPropsWindowHeight(int height) override;
    void placeChatPanels(int controlsTop, int roomTop) override;
    void loadMp3Dirs() override;
    void hideWindows(const QList<QByteArray> &names) override;
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations) override;
    void dispatchUrl(const QByteArray &url) override;
    void runClientScript(const QByteArray &source) override;
    void drawAvMacroStrip(int slot, const std::optional<avatars::PropRec> &prop) override;
    void unlockMainWindow() override;
    void lockDown() override;
    // Returns this same object, so settings applied during the show act on the same windows and
    // parts; the reference is valid as long as the object is.
    shell::SettingsHooks &settingsHooks() override { return *this; }
    shell::CaptionTarget &captionTarget() override { return *this; }
    QString programPath() const override;
    QByteArray hardwareId() const override;

    // ShutdownHost
    void stopReader() override;
    void stopMagnifier() override;
    void stopTimer() override;
    // The saves on close report through their result and the error text, unlike the creation
    // steps, which throw.
    bool saveTtsAliases(QString *error) override;
    void stopMediaPlayer() override;
    void stopMidi() override;
    void stopFrames() override;
    void clearRoomPicture() override;
    void prepareForFiles() override;
    void storeWindowPlaces(SettingsStore &store) override;
    QList<QByteArray> mp3Folders() const override;
    bool saveBuddies(QString *error) override;
    bool saveRadioStations(QString *error) override;
    void closeHandOffSocket() override;
    // Call it after the other users of the connection and scripts are done: it shuts both down
    // before it waits.
    bool waitForThreads(int ms) override;

    // CaptionTarget
    void setCaption(const QByteArray &control, const QByteArray &text) override;
    void setHint(const QByteArray &control, const QByteArray &text) override;
    int taskButtonTask(int n) const override;

    // SettingsHooks (and ShowHost's task buttons)
    void updateTaskButtons() override;
    void applyColorScheme() override;
    void setTimerInterval(int ms) override;
    void setVoiceVolume(int position) override;
    void setVoiceRate(int position) override;
    // The room size is accepted but not used here; only chatInput has an effect.
    void setBalloonFontSizes(int room, int chatInput) override;
    void lockValueUnreadable() override;

private:
    // Borrowed, not owned: the parts must outlive this object.
    ClientParts &m_parts;
    // The desktop's qoc handler, read once for the header and again after a registration.
    mutable std::optional<QString> m_qocHandler;
};

} // namespace qo::app
