// SPDX-License-Identifier: GPL-3.0-or-later
// The windows around the room in headless tests: what the room family showed, placed and opened
// is recorded; the trust box, the room editor and the profile window's prop are set by the test.
#pragma once

#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/room_windows.h"
#include "room/web_spots.h"

#include <QByteArrayList>
#include <QList>
#include <QRect>
#include <QString>

namespace qo::test {

// Four interfaces share one object, and what is kept depends on the call. The caption, the button
// and the panel height keep just the latest value, while resets and builds are counted and
// previews, placements and openings are appended, so repeats show. The getters answer from fields
// the test sets beforehand.
class RecordingRoomWindows : public room::RoomWindows,
                             public room::MovieSurface,
                             public room::ServerTrust,
                             public room::LinkWindows {
public:
    QByteArray captionPrefix() const override { return prefix; }
    void setCaption(const QString &text) override { caption = text; }
    void showViewAvsButton(bool shown) override { viewAvsButton = shown; }
    void setSoundsPanelHeight(int pixels) override { soundsPanelHeight = pixels; }
    void resetSelectedRoomAv() override { ++roomAvResets; }
    void roomBuilt() override { ++builds; }
    QByteArray profilePropId() const override { return profileProp; }
    // QImage shares its pixels until one copy is written to, so later painting on the caller's
    // picture leaves the stored one as it was.
    void showPropPreview(const QImage &picture) override { previews.append(picture); }
    bool roomEditorShowing() const override { return editorShowing; }

    // There is no surface object here; placements are still recorded through placeMovie.
    QObject *movieSurface() override { return nullptr; }
    void placeMovie(const QRect &rect) override { moviePlaces.append(rect); }

    bool trustedServer() const override { return trusted; }

    // Shares its list with changeServer, the prefixes "open " and "server " telling them apart, so
    // their relative order is kept. Tool windows go to a list of their own and cannot be ordered
    // against these.
    void openExternal(const QByteArray &url) override { opened.append("open " + url); }
    void openToolWindow(room::ToolWindow window) override { windows.append(window); }
    void changeServer(QByteArrayView link) override { opened.append("server " + link.toByteArray()); }

    QByteArray prefix = "Qo - ";
    QString caption;
    bool viewAvsButton = false;
    int soundsPanelHeight = 0;
    int roomAvResets = 0;
    int builds = 0;
    QByteArray profileProp;
    QList<QImage> previews;
    bool editorShowing = false;
    QList<QRect> moviePlaces;
    // Starts false, so a test that needs the other answer sets it before the link is followed.
    bool trusted = false;
    QByteArrayList opened;
    QList<room::ToolWindow> windows;
};

} // namespace qo::test
