// SPDX-License-Identifier: GPL-3.0-or-later
// The windows and the desktop around the room, as the room family asks for them: the main
// window's caption, button and movie surface, the log window's sounds panel, the connect window's
// trust box, the profile window's prop picture, the tool windows a "wo:" link opens, the desktop's
// handler of web and mail links, and the server change of a qoc:// link.
#pragma once

#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/room_windows.h"
#include "room/web_spots.h"

namespace qo::app {

struct ClientParts;

class RoomWindowsControl final : public room::RoomWindows,
                                 public room::MovieSurface,
                                 public room::ServerTrust,
                                 public room::LinkWindows {
public:
    explicit RoomWindowsControl(ClientParts &parts) : m_parts(parts) {}

    // RoomWindows
    QByteArray captionPrefix() const override;
    void setCaption(const QString &caption) override;
    void showViewAvsButton(bool shown) override;
    void setSoundsPanelHeight(int pixels) override;
    void resetSelectedRoomAv() override;
    void roomBuilt() override;
    QByteArray profilePropId() const override;
    void showPropPreview(const QImage &picture) override;
    bool roomEditorShowing() const override;

    // MovieSurface
    QObject *movieSurface() override;
    void placeMovie(const QRect &rect) override;

    // ServerTrust
    bool trustedServer() const override;

    // LinkWindows
    void openExternal(const QByteArray &url) override;
    void openToolWindow(room::ToolWindow window) override;
    void changeServer(QByteArrayView link) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
