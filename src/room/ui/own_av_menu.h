// SPDX-License-Identifier: GPL-3.0-or-later
// My AV menu (PopupMenu2), opened by a right click on my own AV: name change, balloons, the flip,
// small and upside-down toggles, Z, Pop, naked, and the two room-image commands. The toggles send
// only; the flags change when the server echoes them. Main thread only.
#pragma once

#include <QMenu>
#include <QObject>

#include <functional>

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
class OwnAvatar;
class RoomChange;
struct RoomUserRec;
class RoomView;
} // namespace qo::connection

namespace qo::room {

class StepSequencer;
class ToolWindows;

// The menu's room-image commands, over the room's pictures and media folder.
class RoomImageCommands {
public:
    virtual ~RoomImageCommands() = default;
    // The room picture replaced by the removed-image picture of the view's size; nothing deleted.
    virtual void removeRoomImage() = 0;
    // The room's image file deleted from the media folder, with a chat line.
    virtual void deleteRoomImage() = 0;
};

class OwnAvMenu : public QObject {
public:
    OwnAvMenu(connection::ClientContext &ctx, connection::RoomView &view, Prompts &prompts,
              connection::OwnAvatar &ownAvatar, ToolWindows &windows, RoomImageCommands &images,
              StepSequencer &sequencer, connection::RoomChange &roomChange, QObject *parent = nullptr);

    QMenu *menu() { return &m_menu; }
    void popup(const QPoint &globalPos) { m_menu.popup(globalPos); }
    QAction *action(const QString &caption) const;
    // Runs the item with this handler name ("FlipAV1", "SmallAV1", "Pop1", ...), as the main
    // window's small buttons do; false for an unknown name.
    bool trigger(const QString &name);

private:
    connection::RoomUserRec *me();
    QAction *add(const char *caption, const char *name, std::function<void()> run);
    void send(QByteArrayView tag, QByteArrayView payload = {});
    void changeMyName();

    connection::ClientContext &m_ctx;
    connection::RoomView &m_view;
    Prompts &m_prompts;
    ToolWindows &m_windows;
    QMenu m_menu;
};

} // namespace qo::room
