// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu: a QMenu built from the moderation table and the local items, bound to the user it
// opened on. Every item resolves that binding first; a user who left (or a reused slot) only gets
// a chat-log line. Input boxes run nested event loops, so the connection, the room and the target
// are checked again after each one; Cancel sends nothing.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "room/step_sequencer.h"
#include "room/user_menu_commands.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>

namespace qo::room {

// The input box of the menus' questions: the answer, or nothing for Cancel.
std::optional<QString> askWithInputBox(const QString &title, const QString &label, const QString &value);

struct UserMenuHooks {
    LineSender *sender = nullptr;
    ChatLog *chat = nullptr;
    connection::RoomUsers *users = nullptr;
    connection::RoomLocalState *local = nullptr;
    std::function<bool()> connected;
    std::function<std::uint32_t()> roomGeneration; // +1 per room change
    std::function<QString()> takeChatInput;        // Edit1's text, which is then emptied
    // The input box; nothing on Cancel. Tests replace it.
    std::function<std::optional<QString>(const QString &title, const QString &label, const QString &value)> ask;
    std::function<void(bool shown)> showWhisperImage;
    std::function<void()> requestRedraw;
    StepSequencer *sequencer = nullptr; // Share BLB's two waits
    // BlobOpenDialog: the chosen .blb file or nothing. Tests replace it.
    std::function<std::optional<QString>()> askBlobFile;
    std::function<void(const QByteArray &blobName, int n)> createSprite; // CreateSpriteByName
    BuddyRows *buddies = nullptr;                                       // BuddiesGrid, when there is one
};

class UserContextMenu : public QObject {
public:
    explicit UserContextMenu(UserMenuHooks hooks, QObject *parent = nullptr);

    // The moderation submenu (Moderation1): enabled by the powers answer, disabled on connect.
    void setModerationEnabled(bool on);
    QMenu *menu() { return &m_menu; }

    // Binds to `slot` and shows the menu at `globalPos`; false when the slot holds nobody.
    bool popup(int slot, const QPoint &globalPos);
    // Binds without showing, for tests and keyboard use.
    bool bind(int slot);

    // Finds an action by caption (submenus included).
    QAction *action(const QString &caption) const;

private:
    void build();
    QAction *add(QMenu *menu, const char *caption, std::function<void(connection::RoomUserRec &)> run);
    std::optional<int> target();
    // The value of a user tool: Edit1's text (then emptied) or the input box's answer. After the
    // box the target, the room and the connection are checked again; nothing on Cancel or a change.
    std::optional<std::pair<int, QByteArray>> askValue(const QString &title, const QString &label,
                                                       const QString &fallback);
    // After a modal dialog: the target's slot when the room, the connection and the user are the
    // ones the dialog started with; otherwise a chat-log line and nothing.
    std::optional<int> stillThere(std::uint32_t roomBefore);
    void shareBlob();
    void userTool(const QString &title, const QString &label, const QString &fallback,
                  std::function<std::optional<QByteArray>(const QByteArray &answer, connection::RoomUserRec &)> inner);

    UserMenuHooks m_hooks;
    QMenu m_menu;
    QMenu *m_moderation = nullptr;
    std::optional<MenuTarget> m_target;
};

} // namespace qo::room
