// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu: a QMenu built from the moderation table and the local items, bound to the user it
// opened on. Every item resolves that binding first; a user who left (or a reused slot) only gets
// a chat-log line. Input boxes run nested event loops, so the connection, the room and the target
// are checked again after each one; Cancel sends nothing.
#pragma once

#include "connection/room_users.h"
#include "room/user_menu_commands.h"

#include <QMenu>

#include <functional>
#include <optional>

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
class RoomView;
} // namespace qo::connection
namespace qo::scripting {
struct HostServices;
}

namespace qo::room {

class ChatLine;
class RoomControls;
class StepSequencer;
class ToolWindows;

class UserContextMenu : public QObject {
public:
    // `services` are the script library's, for the sprite Share BLB wears.
    UserContextMenu(connection::ClientContext &ctx, connection::RoomView &view, Prompts &prompts,
                    StepSequencer &sequencer, ChatLine &chatLine, RoomControls &controls, ToolWindows &windows,
                    scripting::HostServices &services, QObject *parent = nullptr);

    // The moderation submenu (Moderation1): enabled by the powers answer, disabled on connect.
    void setModerationEnabled(bool on);
    bool moderationEnabled() const;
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

    connection::ClientContext &m_ctx;
    connection::RoomView &m_view;
    Prompts &m_prompts;
    StepSequencer &m_sequencer;
    ChatLine &m_chatLine;
    RoomControls &m_controls;
    ToolWindows &m_windows;
    scripting::HostServices &m_services;
    QMenu m_menu;
    QMenu *m_moderation = nullptr;
    std::optional<MenuTarget> m_target;
};

} // namespace qo::room
