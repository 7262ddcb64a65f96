// SPDX-License-Identifier: GPL-3.0-or-later
// HttpGetDone: puts a finished download to use. Its steps are independent, and one file may match
// several (a picture that is both the room's and a spot's): prop picture, installer, waiting WAV
// and MIDI, room picture, arrival sound, movie, room script, spot pictures.
//
// The installer is saved as setupqo.exe and never started: it is a Windows program. Each download
// carries its own kind, so no address of an installer in progress is kept.
#pragma once

#include "avatars/prop_record.h"
#include "room/http_downloads.h"

#include <QImage>

#include <optional>

namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

class FrameComposer;
class RoomMediaPlayer;
class RoomWindows;
struct RoomPictures;

// PngToPropPlanes: the picture's pixels into the prop's planes (x * 224 + y); a larger picture is
// clipped to 224 x 224. False when the file is no picture.
bool pngToPropPlanes(const QString &path, avatars::PropRec &prop);

// LoadPropPreview: the prop record in `path` painted as the profile window shows it; nothing when
// the file is missing or not a prop record.
std::optional<QImage> loadPropPreview(const QString &path);

// SetProfileTextColor's colour: "r,g,b" as r + g * 256 + b * 65536; a missing part is 0.
int profileTextColor(QByteArrayView text);

class DownloadCompletion final : public DownloadDone {
public:
    // Pictures land in `pictures`, which the frame then shows; sounds and the movie go to the
    // player; the room script's arrival is a request to the main tick.
    DownloadCompletion(connection::ClientContext &ctx, RoomMediaPlayer &player, RoomPictures &pictures,
                       FrameComposer &frame, RoomWindows &windows);

    void done(const CompletedDownload &c) override;

private:
    void chat(QByteArrayView text);
    bool debug() const;
    void propPicture(const CompletedDownload &c);

    connection::ClientContext &m_ctx;
    RoomMediaPlayer &m_player;
    RoomPictures &m_pictures;
    FrameComposer &m_frame;
    RoomWindows &m_windows;
};

} // namespace qo::room
