// SPDX-License-Identifier: GPL-3.0-or-later
// HttpGetDone: puts a finished download to use. Its steps are independent, and one file may match
// several (a picture that is both the room's and a spot's): prop picture, installer, waiting WAV
// and MIDI, room picture, arrival sound, movie, room script, spot pictures.
#pragma once

#include "common/chat_log.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "room/http_downloads.h"

#include <QImage>

#include <functional>
#include <optional>

namespace qo::room {

class RoomLoader;

// PngToPropPlanes: the picture's pixels into the prop's planes (x * 224 + y); a larger picture is
// clipped to 224 x 224. False when the file is no picture.
bool pngToPropPlanes(const QString &path, avatars::PropRec &prop);

// LoadPropPreview: the prop record in `path` painted as the profile window shows it; nothing when
// the file is missing or not a prop record.
std::optional<QImage> loadPropPreview(const QString &path);

// SetProfileTextColor's colour: "r,g,b" as r + g * 256 + b * 65536; a missing part is 0.
int profileTextColor(QByteArrayView text);

struct DownloadCompletionHooks {
    ChatLog *chat = nullptr;
    connection::RoomRec *room = nullptr;
    connection::RoomUsers *users = nullptr;
    connection::RoomMediaState *media = nullptr;
    RoomLoader *loader = nullptr;          // spot pictures, strip cells, background image
    QString appDir;                        // empty: the current directory
    std::function<bool()> debugMode;
    std::function<bool()> playMovies;
    std::function<void(const QString &path)> playWav;
    std::function<void(const QString &path)> playMidi;
    std::function<void()> stopMidi;
    std::function<QImage *()> roomImage;   // RoomImage1
    std::function<QByteArray()> profilePropId;
    std::function<void(const QImage &)> showPropPreview; // the profile window's picture
    std::function<void(bool)> setMoviePlaying;
    std::function<void(int ticks)> videoStartCountdown;
    std::function<void(int height)> soundsPanelHeight;
    std::function<void()> roomScriptArrived; // RoomScriptReady := false, RoomScriptLoadPending := true
    std::function<void()> clearUpgradeUrl;
    std::function<void()> requestRedraw;
};

class DownloadCompletion {
public:
    explicit DownloadCompletion(DownloadCompletionHooks hooks) : m_hooks(std::move(hooks)) {}
    DownloadCompletionHooks &hooks() { return m_hooks; }

    void done(const HttpDownloads::Completed &c);

private:
    void chat(QByteArrayView text);
    bool debug() const { return m_hooks.debugMode && m_hooks.debugMode(); }
    void propPicture(const HttpDownloads::Completed &c);
    void playMidi(const QString &path);

    DownloadCompletionHooks m_hooks;
};

} // namespace qo::room
