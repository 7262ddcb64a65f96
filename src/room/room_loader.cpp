// SPDX-License-Identifier: GPL-3.0-or-later
// LoadRoom and its picture rules.
#include "room/room_loader.h"

#include "avatars/prop_image.h"
#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/clock.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "room/web_spots.h"
#include "scripting/room_script_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace qo::room {

using connection::RoomFlag;
using connection::RoomRec;
using connection::SpotByte;
using connection::WebCoord;

PngTransparency pngTransparency(const QByteArray &b)
{
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!b.startsWith(kSignature) || b.size() < 33)
        return PngTransparency::NotPng;
    // IHDR is the first chunk; its colour type is byte 9 of the chunk data (file offset 25).
    const auto colourType = static_cast<unsigned char>(b[25]);
    if (colourType == 4 || colourType == 6)
        return PngTransparency::AlphaChannel;
    // Chunks: 4-byte big-endian length, 4-byte type, data, 4-byte CRC. tRNS comes before IDAT.
    qsizetype at = 8;
    while (at + 8 <= b.size()) {
        const quint32 len = (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16)
            | (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
        const QByteArrayView type(b.constData() + at + 4, 4);
        if (type == "tRNS")
            return PngTransparency::SingleColour;
        if (type == "IDAT" || type == "IEND")
            break;
        if (len > quint32(b.size()))
            break;
        at += 12 + qsizetype(len);
    }
    return PngTransparency::None;
}

QImage propPreviewImage(const avatars::PropRec &prop)
{
    QImage img = avatars::propToImage(prop).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = kPreviewBackground;
        }
    }
    return img;
}

std::optional<QImage> loadSpotPicture(const QString &path, const QByteArray &name, QByteArray *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Room Rec - Spot Image (" + name + ") Load Error: " + text::toWire(f.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    const bool png = name.size() >= 4 && name.last(4).toLower() == ".png";
    QImage img;
    if (!img.loadFromData(bytes)) {
        *error = png ? "Room Rec - Png Spot Image (" + name + ") Load Error: not a picture"
                     : "Room Rec - Spot Image (" + name + ") Load Error: not a picture";
        return std::nullopt;
    }
    // Only an alpha channel keeps its transparency; bit transparency and opaque pictures go
    // through the general loader, which gives opaque pixels.
    if (png && pngTransparency(bytes) == PngTransparency::AlphaChannel)
        return img.convertToFormat(QImage::Format_ARGB32);
    return img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

void RoomLoader::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

QString RoomLoader::mediaFolder() const
{
    const QString base = m_hooks.appDir.isEmpty() ? QDir::currentPath() : m_hooks.appDir;
    const QByteArray server = m_hooks.serverName ? m_hooks.serverName() : QByteArray();
    return base + '/' + names::kMediaDir + '/' + text::fromWire(connection::mediaFolderName(server));
}

std::optional<QString> RoomLoader::mediaPath(const QByteArray &name)
{
    auto p = paths::pathInFolder(mediaFolder(), QByteArrayView(name));
    if (!p)
        chat("Refused media file name: " + name);
    return p;
}

bool RoomLoader::sameRoom() const
{
    return m_hooks.room && m_hooks.room->uid() == m_loadingUid && m_generation == m_loading;
}

bool RoomLoader::ask(const QString &question, const QByteArray &name)
{
    const QByteArray key = name.toLower();
    if (m_asked.contains(key))
        return false;
    m_asked.insert(key);
    return m_hooks.askYesNo && m_hooks.askYesNo(question);
}

void RoomLoader::request(const QByteArray &name, const QByteArray &line)
{
    const QByteArray key = name.toLower();
    if (m_requested.contains(key))
        return;
    m_requested.insert(key);
    chat(line);
    if (m_hooks.requestMedia)
        m_hooks.requestMedia(name);
}

namespace {
bool existsNonEmpty(const QString &path)
{
    const QFileInfo i(path);
    return i.isFile() && i.size() > 0;
}
QByteArray cleared(QByteArray name)
{
    return name == "0" ? QByteArray() : name;
}
} // namespace

void RoomLoader::loadRoom()
{
    if (!m_hooks.room)
        return;
    RoomRec &room = *m_hooks.room;
    const std::uint32_t started = tickCount();
    m_settings = m_hooks.settings ? m_hooks.settings() : RoomLoadSettings{};
    m_asked.clear();
    m_requested.clear();
    m_loadingUid = room.uid();
    m_loading = ++m_generation;
    if (m_hooks.roomBuilt)
        m_hooks.roomBuilt();

    for (int i = 1; i <= connection::kSpotCount; ++i) {
        room.setSpotByte(i, SpotByte::State, room.spotByte(i, SpotByte::DefaultState));
        if (m_hooks.resetSpotAnimation)
            m_hooks.resetSpotAnimation(i);
    }
    background();
    if (m_hooks.resetSelectedRoomAv)
        m_hooks.resetSelectedRoomAv();
    spotPictures();
    // A question of the steps below runs an event loop: a room that changed meanwhile is the new
    // load's business, and this one stops.
    spotMedia();
    if (!sameRoom())
        return;
    roomAvStrip();
    arrivalSound();
    if (!sameRoom())
        return;
    movie();
    if (!sameRoom())
        return;
    if (m_hooks.soundsPanelHeight)
        m_hooks.soundsPanelHeight(room.movie().isEmpty() ? 92 : 128);
    if (m_hooks.roomScriptFlags)
        m_hooks.roomScriptFlags(false, false);
    script();
    webSpots();
    const QByteArray server = m_hooks.serverName ? m_hooks.serverName() : QByteArray();
    const QByteArray prefix = m_hooks.captionPrefix ? m_hooks.captionPrefix() : QByteArray();
    if (m_hooks.setCaption)
        m_hooks.setCaption(text::fromWire(prefix + server + " - " + room.name()));
    m_history.push_back(room.name());
    while (m_history.size() > kRoomHistoryLimit)
        m_history.pop_front();
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
    if (debug())
        chat("Processed The Room Rec In: " + QByteArray::number(tickCount() - started) + "ms.");
}

void RoomLoader::background()
{
    RoomRec &room = *m_hooks.room;
    RoomPictures *pics = m_hooks.pictures;
    if (pics) {
        if (pics->roomImage.isNull())
            pics->roomImage = QImage(1014, 694, QImage::Format_ARGB32);
        pics->roomImage.fill(0xFF000000);
    }
    const QString base = m_hooks.appDir.isEmpty() ? QDir::currentPath() : m_hooks.appDir;
    const QString fallback = base + "/DefaultRoom.jpg";
    if (pics && QFileInfo::exists(fallback)) {
        QImage img;
        if (img.load(fallback))
            pics->roomImage = img.convertToFormat(QImage::Format_ARGB32);
        else
            chat("Room Rec - DefaultRoom.jpg Load Error: not a picture");
    }
    const QByteArray image = room.image().trimmed();
    room.setImage(image);
    if (image.isEmpty())
        return;
    const auto path = mediaPath(image);
    if (!path)
        return;
    if (existsNonEmpty(*path)) {
        QImage img;
        if (!img.load(*path)) {
            chat("Room Rec - Room Image Load Error: " + image + " is not a picture");
            return;
        }
        if (pics)
            pics->roomImage = img.convertToFormat(QImage::Format_ARGB32);
        if (debug())
            chat("Room image loaded");
    } else if (!QFileInfo::exists(*path)) {
        request(image, "Requesting image: " + image);
    }
}

void RoomLoader::loadSpotImage(int i, const QByteArray &name)
{
    if (i < 1 || i > connection::kSpotCount)
        return;
    const auto path = mediaPath(name);
    if (!path)
        return;
    QByteArray error;
    auto img = loadSpotPicture(*path, name, &error);
    if (!img) {
        chat(error);
        return;
    }
    if (m_hooks.pictures)
        m_hooks.pictures->spotImages[static_cast<std::size_t>(i)] = std::move(*img);
}

void RoomLoader::spotPictures()
{
    RoomRec &room = *m_hooks.room;
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        const QByteArray name = cleared(room.imageName(i));
        room.setImageName(i, name);
        if (name.isEmpty())
            continue;
        const auto path = mediaPath(name);
        if (!path)
            continue;
        if (existsNonEmpty(*path)) {
            loadSpotImage(i, name);
            if (debug())
                chat("Room image loaded");
        } else if (!QFileInfo::exists(*path)) {
            request(name, "Requesting spot image: " + name);
        }
    }
}

void RoomLoader::spotMedia()
{
    RoomRec &room = *m_hooks.room;
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        QByteArray name = cleared(room.mediaName(i));
        room.setMediaName(i, name);
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        const auto path = mediaPath(name);
        if (!path || QFileInfo::exists(*path))
            continue;
        // While the question is ticked its answer decides; the download box alone otherwise.
        bool fetch = m_settings.dlWavs;
        if (m_settings.askDlWavs) {
            if (m_asked.contains(name.toLower()))
                continue;
            fetch = ask("Do you want to download: " + text::fromWire(name) + "?", name);
            if (!sameRoom())
                return;
        }
        if (fetch)
            request(name, "Requesting spot Media: " + name);
    }
}

void RoomLoader::drawStripCell(int i, const avatars::PropRec &prop)
{
    if (!m_hooks.pictures || i < 1 || i > connection::kRoomAvCount)
        return;
    QImage &strip = m_hooks.pictures->propsStrip;
    if (strip.isNull()) {
        strip = QImage(kStripColumns * kStripCell, 2 * kStripCell, QImage::Format_ARGB32);
        strip.fill(0xFF000000);
    }
    const int col = (i - 1) % kStripColumns, row = (i - 1) / kStripColumns;
    QPainter p(&strip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(col * kStripCell, row * kStripCell, kStripCell, kStripCell), propPreviewImage(prop));
}

void RoomLoader::roomAvStrip()
{
    RoomRec &room = *m_hooks.room;
    if (m_hooks.pictures) {
        m_hooks.pictures->propsStrip = QImage(kStripColumns * kStripCell, 2 * kStripCell, QImage::Format_ARGB32);
        m_hooks.pictures->propsStrip.fill(0xFF000000);
    }
    if (m_hooks.showViewAvsButton)
        m_hooks.showViewAvsButton(room.flag(RoomFlag::PropRoom));
    const QString base = m_hooks.appDir.isEmpty() ? QDir::currentPath() : m_hooks.appDir;
    const QString cache = base + '/' + names::kCacheDir;
    for (int i = 1; i <= room.avCount(); ++i) {
        const QByteArray id = room.roomAvPropId(i, 1);
        if (id.isEmpty())
            continue;
        if (!avatars::cachePath(id, ".prp", cache)) {
            chat("Refused prop ID as a file name: " + id);
            continue;
        }
        QString error;
        if (auto prop = avatars::readCachedProp(id, &error, cache))
            drawStripCell(i, *prop);
        else if (m_hooks.sender)
            m_hooks.sender->sendLine("[SNDPRPTOME]", "Prop Room Prop|||-1," + id);
    }
}

void RoomLoader::arrivalSound()
{
    RoomRec &room = *m_hooks.room;
    QByteArray name = room.enterSound().trimmed();
    if (debug())
        chat("Arrival Sound = " + QFileInfo(text::fromWire(name)).fileName().toLower().toLatin1());
    if (name == "0") {
        room.setEnterSound({});
        name.clear();
    }
    if (name.isEmpty())
        return;
    const QByteArray ext = name.lastIndexOf('.') >= 0 ? name.sliced(name.lastIndexOf('.')).toLower() : QByteArray();
    if (debug())
        chat("Arrival Sound ext= " + ext);
    const bool wav = ext == ".wav", mid = ext == ".mid";
    if (!wav && !mid)
        return;
    const bool askBox = wav ? m_settings.askDlWavs : m_settings.askDlMidis;
    const bool dlBox = wav ? m_settings.dlWavs : m_settings.dlMidis;
    if (!askBox && !dlBox)
        return;
    const auto path = mediaPath(name);
    if (!path)
        return;
    if (QFileInfo(*path).isFile()) {
        if (wav) {
            if (m_hooks.playWav)
                m_hooks.playWav(*path);
            if (m_hooks.media)
                m_hooks.media->lastWavFile = *path;
            if (debug())
                chat("Wav loaded");
        } else {
            if (m_hooks.media && !m_hooks.media->currentMidiFile.isEmpty() && m_hooks.stopMidi)
                m_hooks.stopMidi();
            if (m_hooks.playMidi)
                m_hooks.playMidi(*path);
            if (m_hooks.media)
                m_hooks.media->currentMidiFile = *path;
            if (debug())
                chat("Midi loaded");
        }
        return;
    }
    bool fetch = dlBox;
    if (askBox) {
        fetch = ask((wav ? "Do you want to download the wav: " : "Do you want to download the midi: ")
                        + text::fromWire(name) + "?",
                    name);
        if (!sameRoom())
            return;
    }
    if (fetch)
        request(name, "Requesting sound: " + name);
}

void RoomLoader::movie()
{
    RoomRec &room = *m_hooks.room;
    const QByteArray name = room.movie();
    if (name.isEmpty() || !m_settings.playMovies)
        return;
    if (m_hooks.setMoviePlaying)
        m_hooks.setMoviePlaying(true);
    const auto path = mediaPath(name);
    if (!path)
        return;
    if (QFileInfo(*path).isFile()) {
        if (room.flag(RoomFlag::Vid)) {
            if (m_hooks.videoStartCountdown)
                m_hooks.videoStartCountdown(10);
            if (debug())
                chat("Movie loaded");
        }
        return;
    }
    bool fetch = m_settings.dlMovies;
    if (m_settings.askDlMovies) {
        fetch = ask("Do you want to download " + text::fromWire(name) + "?", name);
        if (!sameRoom())
            return;
    }
    if (fetch)
        request(name, "Requesting movie: " + name);
}

void RoomLoader::script()
{
    RoomRec &room = *m_hooks.room;
    const QByteArray name = room.script();
    const QString base = m_hooks.appDir.isEmpty() ? QDir::currentPath() : m_hooks.appDir;
    if (name.isEmpty()) {
        const QString arrive = base + '/' + names::kScriptsDir + "/ArriveRoom.pas";
        QFile f(arrive);
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            if (debug())
                chat("Executing Script: ArriveRoom.pas");
            const QByteArray me = m_hooks.myName ? m_hooks.myName() : QByteArray();
            if (m_hooks.runArrivalScript)
                m_hooks.runArrivalScript(f.readAll(), room.name(), me);
        }
        return;
    }
    const QByteArray file = name + ".pas";
    const auto path = scripting::roomScriptPath(mediaFolder(), name, m_hooks.chat);
    if (!path)
        return;
    // The script is always fetched afresh; the old copy goes first.
    if (QFileInfo::exists(*path) && !QFile::remove(*path))
        chat("Error Deleting Old Room Script(" + file + "): cannot delete");
    if (m_hooks.requestMedia)
        m_hooks.requestMedia(file);
}

void RoomLoader::webSpots()
{
    RoomRec &room = *m_hooks.room;
    if (!m_hooks.webSpots || !m_hooks.webSpots->webSpotsAllowed()) {
        if (m_hooks.webSpots)
            m_hooks.webSpots->forgetPending();
        if (m_hooks.hideWebSpots)
            m_hooks.hideWebSpots();
        return;
    }
    for (int k = 1; k <= connection::kWebSpotCount; ++k) {
        const QRect rect(room.webCoord(k, WebCoord::X), room.webCoord(k, WebCoord::Y), room.webCoord(k, WebCoord::W),
                         room.webCoord(k, WebCoord::H));
        m_hooks.webSpots->roomWebSpot(k, rect, room.webUrl(k));
    }
}

} // namespace qo::room
