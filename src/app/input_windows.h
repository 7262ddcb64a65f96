// SPDX-License-Identifier: GPL-3.0-or-later
// What the room's input (keys, clicks, the menus, the chat line, the quick blobs) asks of the main
// window, the other windows and the families around it, over the running client's parts. Made
// before the windows; what needs a window acts once the windows exist (no input reaches it before).
#pragma once

#include "room/chat_line.h"
#include "room/keyboard_input.h"
#include "room/room_actions.h"
#include "room/room_controls.h"
#include "room/tool_windows.h"
#include "room/ui/own_av_menu.h"

namespace qo::app {

struct ClientParts;

class InputWindows final : public room::ChatLine,
                           public room::RoomControls,
                           public room::RoomActions,
                           public room::ToolWindows,
                           public room::RoomShortcuts,
                           public room::RoomImageCommands {
public:
    explicit InputWindows(ClientParts &parts) : m_parts(parts) {}

    // ChatLine: the main window's Edit1.
    QString takeText() override;
    void append(const QString &text) override;
    bool focusedWithText() const override;

    // RoomControls
    void showWhisperImage(bool shown) override;
    void showWhisperStatus() override;
    void focusKeyCapture() override;

    // RoomActions
    void setSpotState(int spot, int state) override;
    void followLink(QByteArrayView url) override;

    // ToolWindows
    void showWindow(room::ToolWindow window) override;
    void toggleLogWindow() override;
    void showSoundsWindow(std::span<const room::PanelPlace> panels) override;
    void clickAvImport() override;
    void scrollLogToEnd() override;
    void setMyName(const QByteArray &name) override;
    void addToBuddies(QByteArrayView name, QByteArrayView ident3) override;
    void showAvMacroThumb(int n, const avatars::PropRec &prop) override;

    // RoomShortcuts
    void requestRoomList() override;
    void requestUserList() override;
    void goBack() override;
    void goForward() override;

    // RoomImageCommands
    void removeRoomImage() override;
    void deleteRoomImage() override;

private:
    QWidget *shown(const char *name);
    void walkHistory(bool back);

    ClientParts &m_parts;
};

} // namespace qo::app
