// SPDX-License-Identifier: GPL-3.0-or-later
// My AV menu (PopupMenu2), opened by a right click on my own AV: name change, balloons, the flip,
// small and upside-down toggles, Z, Pop, naked, and the two room-image commands. The toggles send
// only; the flags change when the server echoes them. Main thread only.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_users.h"

#include <QMenu>
#include <QObject>

#include <functional>
#include <optional>

namespace qo::room {

struct OwnAvMenuHooks {
    LineSender *sender = nullptr;
    ChatLog *chat = nullptr;
    connection::RoomUsers *users = nullptr;
    std::function<bool()> connected;
    std::function<std::uint32_t()> connectionGeneration; // +1 per connect
    // The input query; nothing on Cancel. Tests replace it.
    std::function<std::optional<QString>(const QString &title, const QString &label, const QString &value)> ask;
    std::function<void(const QByteArray &name)> setMyName; // the connect window's name and ConfigRec
    std::function<void()> pop;                             // PopOutAndBackIn
    std::function<void()> goNaked;                         // the props window's naked command
    std::function<void()> removeRoomImage;
    std::function<void()> deleteRoomImage;
    std::function<void()> requestRedraw;
};

class OwnAvMenu : public QObject {
public:
    explicit OwnAvMenu(OwnAvMenuHooks hooks, QObject *parent = nullptr);

    QMenu *menu() { return &m_menu; }
    void popup(const QPoint &globalPos) { m_menu.popup(globalPos); }
    QAction *action(const QString &caption) const;
    // Runs the item with this handler name ("FlipAV1", "SmallAV1", "Pop1", ...), as the main
    // window's small buttons and Alt+arrow do; false for an unknown name.
    bool trigger(const QString &name);

private:
    connection::RoomUserRec *me();
    QAction *add(const char *caption, const char *name, std::function<void()> run);
    void send(QByteArrayView tag, QByteArrayView payload = {});
    void changeMyName();

    OwnAvMenuHooks m_hooks;
    QMenu m_menu;
};

} // namespace qo::room
