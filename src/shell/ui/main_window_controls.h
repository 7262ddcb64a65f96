// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers of the main window's small controls: the tool band's zones and hints, the upgrade
// icon, the caption strip, the mini buttons, the whisper switch-off, the About box, the AV selector
// with its room AV strip, "Prop Off" and the staff rename. The rules are in shell/main_controls.h;
// everything outside the main window is reached through MainWindowActions and the context.
#pragma once

#include "common/prompts.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QUrl>
#include <functional>
#include <optional>

namespace qo::shell::ui {

class MainWindow;

// The tool windows the main window's controls show.
enum class ToolWindow { Connect, Setup, UserList, RoomList, Props, Sounds, AvImporter };
// My AV's menu commands the mini buttons give.
enum class OwnAvCommand { Flip, UpsideDown, Small, ZPlus, ZMinus, Pop };

// What the main window's controls reach beyond the main window.
class MainWindowActions {
public:
    virtual ~MainWindowActions() = default;
    virtual void showWindow(ToolWindow window) = 0; // shown and raised
    virtual void toggleLogWindow() = 0;
    virtual void showMp3List() = 0;      // the sounds window on its MP3 panel
    virtual void refreshDirectory() = 0; // the connect window's directory fetched again
    // "[LIST ROOMS]" and "[LIST USERS]" with their own error lines.
    virtual void sendListRooms() = 0;
    virtual void sendListUsers() = 0;
    // The upgrade's installer: saved, never started.
    virtual void startInstallerDownload(const QUrl &url) = 0;
    virtual void ownAvCommand(OwnAvCommand command) = 0;
    virtual void clearSprite(int sprite) = 0;
    // The AV selector's top; the main tick slides it from there.
    virtual void setPropsPanelTop(int top) = 0;
    virtual void setRoomAvIndex(int index) = 0;
    // The caption file's text for a hint key; "" for none.
    virtual QByteArray languageHint(const QByteArray &key) const = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // The hint window at a screen position.
    virtual void showHint(const QPoint &globalPos, const QString &text, QWidget *control) = 0;
};

class MainWindowControls : public QObject {
public:
    // `settings` is written by the text-to-speech mini button.
    MainWindowControls(MainWindow &form1, connection::ClientContext &ctx, SettingsStore &settings,
                       connection::OwnAvatar &ownAv, Prompts &prompts, MainWindowActions &actions);
    // UpgradeBlink: set by the update check, read by the frame's blink, cleared by a click.
    bool upgradeBlink = false;

    void toolBandPressed(int x);
    void toolBandMoved(int x, int y);
    void upgradeClicked();
    void captionButtonClicked(const QByteArray &name);
    void miniButtonReleased(const QByteArray &name);
    void stopWhispering();
    void toggleAboutBox();
    void viewRoomAvs();
    void closeProps();
    void saveWornAv();
    void roomAvStripReleased(int x, int y);
    // "Prop Off" of the own-AV menu.
    void propOff();
    // "Change Name" of the user menu, for the user in `slot` (MouseUserIndex).
    void changeName(int slot);
    // "[LISTSOUNDS]" and "[LIST MIDIS]" with their error lines.
    void sendListSounds();
    void sendListMidis();
    // ShowHintAtControl: the control's hint at its client point (x + 1, y + 1).
    void showHintAtControl(int x, int y, QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chat(QByteArrayView line);
    void openPage(Setting page);
    bool send(const QByteArray &line);

    MainWindow &m_form1;
    connection::ClientContext &m_ctx;
    SettingsStore &m_settings;
    connection::OwnAvatar &m_ownAv;
    Prompts &m_prompts;
    MainWindowActions &m_actions;
};

} // namespace qo::shell::ui
