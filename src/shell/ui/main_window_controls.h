// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers of the main window's small controls: the tool band's zones and hints, the upgrade
// icon, the caption strip, the mini buttons, the whisper switch-off, the About box, the AV selector
// with its room AV strip, "Prop Off" and the staff rename. The rules are in shell/main_controls.h;
// everything outside the main window is reached through the hooks, and a missing hook or window
// does nothing.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QUrl>
#include <functional>
#include <optional>

namespace qo::shell::ui {

class Form1;

struct MainWindowHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    const connection::RoomRec *room = nullptr; // CurrentRoom
    connection::RoomUsers *users = nullptr;
    connection::WhisperList *whispers = nullptr;
    std::function<QWidget *(const char *name)> window;             // a tool window ("ConnectForm"…)
    std::function<QByteArray(const QByteArray &key)> languageHint; // the caption file's text, "" for none
    std::function<void()> sendListRooms;                           // with their own error lines
    std::function<void()> sendListUsers;
    std::function<void(const QUrl &url)> startInstallerDownload;
    std::function<void(const char *item)> ownAvItem; // my AV's menu: "FlipAV1", "ZPlus1", "Pop1"…
    std::function<void(int sprite)> clearSprite;
    std::function<bool()> textToSpeechOn; // the settings' EnableTextToSpeech
    std::function<void(bool on)> setTextToSpeech;
    std::function<void()> sendAvChange;
    std::function<void(int top)> setPropsPanelTop; // the main tick slides from there
    std::function<void(int index)> setRoomAvIndex; // RoomAVIndex
    std::function<bool(const QUrl &url)> openUrl;  // QDesktopServices by default
    // The input box; nothing on Cancel. QInputDialog by default.
    std::function<std::optional<QByteArray>(const QByteArray &caption, const QByteArray &prompt)> askText;
    // The hint window at a screen position. QToolTip by default.
    std::function<void(const QPoint &globalPos, const QString &text, QWidget *control)> showHint;
};

class MainWindowControls : public QObject {
public:
    MainWindowControls(Form1 &form1, MainWindowHooks hooks);

    MainWindowHooks &hooks() { return m_hooks; }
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
    void showWindow(const char *name);
    QWidget *window(const char *name) const;
    void chat(QByteArrayView line);
    void clickButton(QWidget *in, const char *name, bool enable = false);
    void openPage(const char *path);
    bool send(const QByteArray &line);

    Form1 &m_form1;
    MainWindowHooks m_hooks;
};

} // namespace qo::shell::ui
