// SPDX-License-Identifier: GPL-3.0-or-later
// LoadRoom: turns the current room definition into what the view shows and plays: spot states,
// background, spot pictures, spot media, the room-AV strip, arrival sound, movie, script, web
// spots, caption and history. Missing files are requested and never waited for; every picture
// load is guarded with its own chat line and the next step runs.
#pragma once

#include "room/room_pictures.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace qo {
class Prompts;
class SettingsStore;
} // namespace qo
namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

class FrameComposer;
class MediaRequests;
class RoomHistory;
class RoomMediaPlayer;
class RoomWindows;
class WebSpots;

// The settings window's check boxes one load reads, taken once at its start.
struct RoomLoadSettings {
    bool debug = false;
    bool askDlWavs = true, dlWavs = true, askDlMidis = true, dlMidis = true;
    bool askDlMovies = true, dlMovies = true, playMovies = true;

    static RoomLoadSettings of(const SettingsStore &settings);
};

// RoomScriptLoadPending for the main tick, with the room's script and name for its report: the
// tick compiles the downloaded script while it is set.
void requestRoomScriptLoad(connection::ClientContext &ctx, bool pending);

class RoomLoader {
public:
    // Pictures are painted into `pictures` and shown in `frame`, whose spot animation restarts;
    // files are asked for through `requests`; each load ends in `history`.
    RoomLoader(connection::ClientContext &ctx, RoomMediaPlayer &player, MediaRequests &requests,
               RoomPictures &pictures, FrameComposer &frame, RoomHistory &history, WebSpots &webSpots,
               Prompts &prompts, RoomWindows &windows);

    void loadRoom();
    // Loads started, the one a question of a load began included.
    std::uint64_t loads() const { return m_generation; }
    // AppDir/Media/<MediaFolderName(ServerName)>.
    QString mediaFolder() const;

private:
    void chat(QByteArrayView text);
    bool debug() const { return m_settings.debug; }
    std::optional<QString> mediaPath(const QByteArray &name);
    // Asks once per name and load; true when the user agreed.
    bool ask(const QString &question, const QByteArray &name);
    // Requests once per name and load.
    void request(const QByteArray &name, const QByteArray &line);
    bool sameRoom() const;

    void background();
    void spotPictures();
    void spotMedia();
    void roomAvStrip();
    void arrivalSound();
    void movie();
    void script();
    void webSpots();

    connection::ClientContext &m_ctx;
    RoomMediaPlayer &m_player;
    MediaRequests &m_requests;
    RoomPictures &m_pictures;
    FrameComposer &m_frame;
    RoomHistory &m_history;
    WebSpots &m_webSpots;
    Prompts &m_prompts;
    RoomWindows &m_windows;
    RoomLoadSettings m_settings;
    QSet<QByteArray> m_asked, m_requested; // lower-cased names of this load
    QByteArray m_loadingUid;
    std::uint64_t m_generation = 0; // +1 per load: a load begun inside a question ends the outer one
    std::uint64_t m_loading = 0;
};

} // namespace qo::room
