// SPDX-License-Identifier: GPL-3.0-or-later
// The completion steps of a download.
#include "room/download_completion.h"

#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "room/room_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::room {

bool pngToPropPlanes(const QString &path, avatars::PropRec &prop)
{
    QImage img;
    if (!img.load(path))
        return false;
    const int side = avatars::kPropSide;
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
    connection::FieldCursor c(text, ',');
    const int r = qo::leadingDigits(c.next()), g = qo::leadingDigits(c.next()), b = qo::leadingDigits(c.next());
    return r + g * 256 + b * 65536;
}

void DownloadCompletion::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

void DownloadCompletion::playMidi(const QString &path)
{
    if (m_hooks.media && !m_hooks.media->currentMidiFile.isEmpty() && m_hooks.stopMidi)
        m_hooks.stopMidi();
    if (m_hooks.playMidi)
        m_hooks.playMidi(path);
    if (m_hooks.media)
        m_hooks.media->currentMidiFile = path;
}

void DownloadCompletion::propPicture(const HttpDownloads::Completed &c)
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
    if (!avatars::writeCachedProp(*prop, &error, cache))
        chat("Prop not cached: " + text::toWire(error));
    const QByteArray recordId = prop->id();
    if (m_hooks.users) {
        for (int s = 0; s <= m_hooks.users->lastUserIndex(); ++s) {
            for (auto &p : (*m_hooks.users)[s].av.props) {
                if (p.id() == recordId)
                    p = *prop;
            }
        }
    }
    if (m_hooks.room && m_hooks.loader) {
        for (int i = 1; i <= m_hooks.room->avCount(); ++i) {
            if (m_hooks.room->roomAvPropId(i, 1).toLower() == id.toLower())
                m_hooks.loader->drawStripCell(i, *prop);
        }
    }
    if (m_hooks.profilePropId && m_hooks.showPropPreview && m_hooks.profilePropId().toLower() == id.toLower())
        m_hooks.showPropPreview(propPreviewImage(*prop));
    QFile::remove(c.path);
}

void DownloadCompletion::done(const HttpDownloads::Completed &c)
{
    if (c.kind == DownloadKind::Installer) {
        // Whatever became of it, the installer download is over.
        if (m_hooks.clearUpgradeUrl)
            m_hooks.clearUpgradeUrl();
        if (c.ok) {
            chat("Downloaded: " + c.url.toEncoded());
            chat("setupqo.exe is a Windows program and cannot run here; it was not started.");
        }
        return;
    }
    const QFileInfo info(c.path);
    if (!c.ok || !info.isFile() || info.size() == 0)
        return; // the failure queued its re-request; no step matches

    const QByteArray name = c.name.toLower();
    if (c.kind == DownloadKind::PropPicture) {
        propPicture(c);
        return;
    }
    chat("Downloaded: " + name);
    connection::RoomMediaState *media = m_hooks.media;
    if (media && !media->pendingWavFile.isEmpty() && name == media->pendingWavFile.toLower()) {
        if (m_hooks.playWav)
            m_hooks.playWav(c.path);
        media->lastWavFile = c.path;
    }
    if (media && !media->pendingMidiFile.isEmpty() && name == media->pendingMidiFile.toLower())
        playMidi(c.path);

    connection::RoomRec *room = m_hooks.room;
    if (!room)
        return;
    if (name == room->image().toLower()) {
        QImage img;
        QImage *target = m_hooks.roomImage ? m_hooks.roomImage() : nullptr;
        if (!img.load(c.path))
            chat("Room Rec - Room Image Load Error: " + c.name + " is not a picture");
        else if (target)
            *target = img.convertToFormat(QImage::Format_ARGB32);
        if (debug())
            chat("Room image loaded");
    }
    if (name == room->enterSound().trimmed().toLower()) {
        // Only ".mid" is MIDI; any other sound that is not ".wav" plays nothing.
        if (name.endsWith(".wav")) {
            if (m_hooks.playWav)
                m_hooks.playWav(c.path);
            if (media)
                media->lastWavFile = c.path;
        } else if (name.endsWith(".mid")) {
            playMidi(c.path);
        }
    }
    if (name == room->movie().toLower() && m_hooks.playMovies && m_hooks.playMovies()) {
        if (m_hooks.setMoviePlaying)
            m_hooks.setMoviePlaying(true);
        if (room->flag(connection::RoomFlag::Vid)) {
            if (m_hooks.videoStartCountdown)
                m_hooks.videoStartCountdown(10);
            if (debug())
                chat("Movie loaded");
        }
        if (m_hooks.soundsPanelHeight)
            m_hooks.soundsPanelHeight(128);
    }
    if (!room->script().isEmpty() && name == (room->script() + ".pas").toLower()) {
        if (debug())
            chat("Delayed loading of room script");
        if (m_hooks.roomScriptArrived)
            m_hooks.roomScriptArrived();
    }
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        const QByteArray spotName = room->imageName(i);
        if (!spotName.isEmpty() && spotName.toLower() == name && m_hooks.loader) {
            m_hooks.loader->loadSpotImage(i, spotName);
            if (debug())
                chat("Room image loaded");
        }
    }
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

} // namespace qo::room
