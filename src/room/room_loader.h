// SPDX-License-Identifier: GPL-3.0-or-later
// LoadRoom: turns the current room definition into what the view shows and plays, in 18 steps:
// spot states, background, spot pictures, spot media, the room-AV strip, arrival sound, movie,
// script, web spots, caption and history. Missing files are requested and never waited for;
// every picture load is guarded with its own chat line and the next step runs.
#pragma once

#include "avatars/prop_record.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace qo::room {

class WebSpots;

inline constexpr int kRoomHistoryLimit = 32;
inline constexpr int kStripCell = 56;          // pixels
inline constexpr int kStripColumns = 16;
inline constexpr QRgb kPreviewBackground = 0xFF606074; // 96, 96, 116 where a prop is transparent

// What LoadRoom paints into.
struct RoomPictures {
    QImage roomImage;                     // RoomImage1
    std::array<QImage, 65> spotImages;    // SpotImages 1..64
    QImage propsStrip;                    // PropsImage: 16 x 2 cells of 56 px
};

struct RoomLoadSettings {
    bool debug = false;
    bool askDlWavs = true, dlWavs = true, askDlMidis = true, dlMidis = true;
    bool askDlMovies = true, dlMovies = true, playMovies = true;
};

// How a PNG file says it is transparent, read from its own chunks (Qt's reader hides them).
enum class PngTransparency { NotPng, None, SingleColour, AlphaChannel };
PngTransparency pngTransparency(const QByteArray &fileBytes);

// A prop painted as the strip and the profile preview show it: column-major planes, alpha kept,
// fully transparent pixels opaque 96, 96, 116.
QImage propPreviewImage(const avatars::PropRec &prop);

// LoadSpotImage's picture rule: a PNG with an alpha channel keeps it pixel by pixel; any other
// picture is loaded opaque. The error line when it does not decode.
std::optional<QImage> loadSpotPicture(const QString &path, const QByteArray &name, QByteArray *error);

struct RoomLoaderHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    connection::RoomRec *room = nullptr;
    connection::RoomMediaState *media = nullptr;
    RoomPictures *pictures = nullptr;
    WebSpots *webSpots = nullptr;
    QString appDir;                               // empty: the current directory
    std::function<QByteArray()> serverName;
    std::function<QByteArray()> myName;
    std::function<RoomLoadSettings()> settings;
    std::function<bool(const QString &question)> askYesNo; // modal
    // Chat line, then the download from the media address. Never waits.
    std::function<void(const QByteArray &file)> requestMedia;
    std::function<void(int spot)> resetSpotAnimation;   // SpotTimers 0, SpotDirections 1
    std::function<void()> resetSelectedRoomAv;
    std::function<void(bool)> showViewAvsButton;
    std::function<void(const QString &path)> playWav;
    std::function<void(const QString &path)> playMidi;
    std::function<void()> stopMidi;
    std::function<void(bool)> setMoviePlaying;
    std::function<void(int ticks)> videoStartCountdown;
    std::function<void(int height)> soundsPanelHeight;
    std::function<void()> roomBuilt; // the script host drops the old room's code and runs first
    std::function<void(bool ready, bool loadPending)> roomScriptFlags; // RoomScriptReady, RoomScriptLoadPending
    std::function<void(const QByteArray &text, const QByteArray &roomName, const QByteArray &me)> runArrivalScript;
    std::function<void()> hideWebSpots;
    std::function<void(const QString &caption)> setCaption;
    std::function<QByteArray()> captionPrefix;
    std::function<void()> requestRedraw;
};

class RoomLoader {
public:
    explicit RoomLoader(RoomLoaderHooks hooks) : m_hooks(std::move(hooks)) {}
    RoomLoaderHooks &hooks() { return m_hooks; }

    void loadRoom();

    // Step 5's rule, used again when a spot picture arrives.
    void loadSpotImage(int i, const QByteArray &name);
    // Step 9 for cell i (1..32) from a prop record.
    void drawStripCell(int i, const avatars::PropRec &prop);

    const std::deque<QByteArray> &roomHistory() const { return m_history; }
    void clearHistory() { m_history.clear(); }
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

    RoomLoaderHooks m_hooks;
    RoomLoadSettings m_settings;
    QSet<QByteArray> m_asked, m_requested; // lower-cased names of this load
    QByteArray m_loadingUid;
    std::uint64_t m_generation = 0; // +1 per load: a load begun inside a question ends the outer one
    std::uint64_t m_loading = 0;
    std::deque<QByteArray> m_history;
};

} // namespace qo::room
