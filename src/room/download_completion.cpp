// SPDX-License-Identifier: GPL-3.0-or-later
// The completion steps of a download.
#include "room/download_completion.h"

#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/media_player.h"
#include "room/room_loader.h"
#include "room/room_pictures.h"
#include "room/room_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::room {

// Puts a finished download to use. done() first sorts by kind: an installer is only reported, a
// prop picture goes to propPicture(), and another file has its lower-cased name compared with the
// names held by the media state and the room record. propPicture() puts the new pixels into the
// cached prop record and then renews the copies already in use by users, strip cells and the
// profile preview. The free functions convert pictures, prop records and colour text.
bool pngToPropPlanes(const QString &path, avatars::PropRec &prop)
{
    QImage img;
    if (!img.load(path))
        return false;
    const int side = avatars::kPropSide;
    // Clipping keeps the top left corner and does not scale: a 300 x 100 picture becomes 224 x
    // 100.
    if (img.width() > side || img.height() > side)
        img = img.copy(0, 0, std::min(img.width(), side), std::min(img.height(), side));
    avatars::imageToProp(img.convertToFormat(QImage::Format_ARGB32), prop);
    return true;
}

std::optional<QImage> loadPropPreview(const QString &path)
{
    QString error;
    auto prop = avatars::readPropFile(path, &error);
    if (!prop)
        return std::nullopt;
    return propPreviewImage(*prop);
}

int profileTextColor(QByteArrayView text)
{
    // The three reads run left to right, so they take red, green and blue in turn. "255,128,0"
    // gives 255 + 128 * 256 = 33023.
    connection::FieldCursor c(text, ',');
    const int r = qo::leadingDigits(c.next()), g = qo::leadingDigits(c.next()), b = qo::leadingDigits(c.next());
    return r + g * 256 + b * 65536;
}

DownloadCompletion::DownloadCompletion(connection::ClientContext &ctx, RoomMediaPlayer &player, RoomPictures &pictures,
                                       FrameComposer &frame, RoomWindows &windows)
    : m_ctx(ctx), m_player(player), m_pictures(pictures), m_frame(frame), m_windows(windows)
{
}

void DownloadCompletion::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

bool DownloadCompletion::debug() const
{
    return m_ctx.settings.checked(Setting::RunInDebugMode);
}

// The record must be in the cache already, as the picture supplies only the pixels. For
// "[PROP]ab12.png" the id is "ab12". On either early return the file stays on disk.
void DownloadCompletion::propPicture(const CompletedDownload &c)
{
    // "[PROP]" + id + ".png"
    const QByteArray id = c.name.mid(6).chopped(std::min<qsizetype>(4, c.name.size() - 6));
    const QString cache = QFileInfo(c.path).absolutePath();
    QString error;
    auto prop = avatars::readCachedProp(id, &error, cache);
    if (!prop)
        return; // not applied; the picture stays for a later record
    if (!pngToPropPlanes(c.path, *prop)) {
        chat("Prop picture " + c.name + " is not a picture");
        return;
    }
    // A failed write only leaves a chat line; the copies in use below still get the new pixels.
    if (!avatars::writeCachedProp(*prop, &error, cache))
        chat("Prop not cached: " + text::toWire(error));
    const QByteArray recordId = prop->id();
    connection::RoomUsers &users = m_ctx.users;
    for (int s = 0; s <= users.lastUserIndex(); ++s) {
        // There is no break, because one user may wear the same prop in several slots.
        for (auto &p : users[s].av.props) {
            if (p.id() == recordId)
                p = *prop;
        }
    }
    const connection::RoomRec &room = m_ctx.room;
    for (int i = 1; i <= room.avCount(); ++i) {
        if (room.roomAvPropId(i, 1).toLower() == id.toLower())
            m_pictures.drawStripCell(i, *prop);
    }
    const QByteArray profileProp = m_windows.profilePropId();
    if (!profileProp.isEmpty() && profileProp.toLower() == id.toLower())
        m_windows.showPropPreview(propPreviewImage(*prop));
    QFile::remove(c.path);
}

void DownloadCompletion::done(const CompletedDownload &c)
{
    // This stands before the file checks, so a failed installer ends here without a chat line.
    if (c.kind == DownloadKind::Installer) {
        if (c.ok) {
            chat("Downloaded: " + c.url.toEncoded());
            chat("setupqo.exe is a Windows program and cannot run here; it was not started.");
        }
        return;
    }
    // An empty file counts as a failure, so the steps below can rely on a file with content.
    const QFileInfo info(c.path);
    if (!c.ok || !info.isFile() || info.size() == 0)
        return; // the failure queued its re-request; no step matches

    const QByteArray name = c.name.toLower();
    if (c.kind == DownloadKind::PropPicture) {
        propPicture(c);
        return;
    }
    chat("Downloaded: " + name);
    connection::RoomMediaState &media = m_player.state();
    if (!media.pendingWavFile.isEmpty() && name == media.pendingWavFile.toLower())
        m_player.playWav(c.path);
    if (!media.pendingMidiFile.isEmpty() && name == media.pendingMidiFile.toLower())
        m_player.playMidi(c.path);

    const connection::RoomRec &room = m_ctx.room;
    if (name == room.image().toLower()) {
        QImage img;
        if (!img.load(c.path))
            chat("Room Rec - Room Image Load Error: " + c.name + " is not a picture");
        else
            m_pictures.roomImage = img.convertToFormat(QImage::Format_ARGB32);
        if (debug())
            chat("Room image loaded");
    }
    if (name == room.enterSound().trimmed().toLower()) {
        // Only ".mid" is MIDI; any other sound that is not ".wav" plays nothing.
        if (name.endsWith(".wav"))
            m_player.playWav(c.path);
        else if (name.endsWith(".mid"))
            m_player.playMidi(c.path);
    }
    if (name == room.movie().toLower() && m_ctx.settings.checked(Setting::PlayMovies)) {
        m_player.setMoviePlaying(true);
        // Only a room with the Vid flag gets the countdown; the panel height is set for both sorts
        // of room.
        if (room.flag(connection::RoomFlag::Vid)) {
            m_ctx.tick.videoStartCountdown = 10;
            if (debug())
                chat("Movie loaded");
        }
        m_windows.setSoundsPanelHeight(128);
    }
    // The record holds the script's name without its extension: "lobby" matches "lobby.pas". The
    // empty check keeps a file named just ".pas" from matching a room without a script.
    if (!room.script().isEmpty() && name == (room.script() + ".pas").toLower()) {
        m_ctx.session.roomScriptReady = false;
        if (debug())
            chat("Delayed loading of room script");
        requestRoomScriptLoad(m_ctx, true);
    }
    const QString folder = connection::mediaFolderPath(m_ctx.session.serverName);
    // The search goes on after a match, since several table entries may name the same picture and
    // each needs its own load.
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        const QByteArray spotName = room.imageName(i);
        if (!spotName.isEmpty() && spotName.toLower() == name) {
            m_pictures.loadSpotImage(i, folder, spotName, m_ctx.chat);
            if (debug())
                chat("Room image loaded");
        }
    }
    // Handing over once, after all steps, lets the frame take the room picture and the spot
    // pictures together.
    m_pictures.showIn(m_frame);
}

} // namespace qo::room
