// SPDX-License-Identifier: GPL-3.0-or-later
// The room's pictures and their loading rules.
#include "room/room_pictures.h"

#include "avatars/prop_image.h"
#include "common/app_dir.h"
#include "common/text_codec.h"
#include "connection/room_record.h"
#include "room/frame_composer.h"

#include <QFile>
#include <QPainter>

namespace qo::room {

// Decodes the room's pictures and holds them until the frame takes them. loadSpotPicture reads a
// file once, decodes the bytes and uses the chunk walk of pngTransparency to decide whether
// transparency survives. The drawing methods of RoomPictures change only its own images; showIn
// hands over the whole set after a load, showChanged just the marked ones. The bits in `changed`
// are read and reset here but not set, so code that draws and relies on showChanged has to set
// them itself.
PngTransparency pngTransparency(const QByteArray &b)
{
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    // 33 bytes are the 8-byte signature and the whole IHDR chunk (4 + 4 + 13 + 4), which keeps the
    // read of byte 25 in range.
    if (!b.startsWith(kSignature) || b.size() < 33)
        return PngTransparency::NotPng;
    // IHDR is the first chunk; its colour type is byte 9 of the chunk data (file offset 25).
    const auto colourType = static_cast<unsigned char>(b[25]);
    // Colour type 4 is grey with alpha, 6 is RGB with alpha.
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
        // A length beyond the file size means a damaged file; stopping also keeps the step below
        // from overflowing.
        if (len > quint32(b.size()))
            break;
        // 12 is length, type and CRC: IHDR with 13 data bytes leads from 8 to 33.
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
            // Only alpha 0 is replaced. Partly transparent pixels keep their alpha and blend with
            // the black strip in drawStripCell.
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
    // The name decides, not the content: a PNG under another extension decodes but loses its
    // alpha.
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
    // The detour over RGB32 drops the alpha; converting straight to ARGB32 would keep it.
    return img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

void RoomPictures::clearRoomImage()
{
    if (roomImage.isNull())
        roomImage = QImage(1014, 694, QImage::Format_ARGB32);
    // An existing image keeps its size, so the black area can be that of the previous room's
    // picture.
    roomImage.fill(0xFF000000);
}

void RoomPictures::loadSpotImage(int i, const QString &mediaFolder, const QByteArray &name, ChatLog &chat)
{
    if (i < 1 || i > connection::kSpotCount)
        return;
    const auto path = paths::pathInFolder(mediaFolder, QByteArrayView(name));
    if (!path) {
        chat.addChatLine("Refused media file name: " + name);
        return;
    }
    QByteArray error;
    auto img = loadSpotPicture(*path, name, &error);
    if (!img) {
        chat.addChatLine(error);
        return;
    }
    spotImages[static_cast<std::size_t>(i)] = std::move(*img);
}

void RoomPictures::clearStrip()
{
    propsStrip = QImage(kStripColumns * kStripCell, 2 * kStripCell, QImage::Format_ARGB32);
    propsStrip.fill(0xFF000000);
}

void RoomPictures::drawStripCell(int i, const avatars::PropRec &prop)
{
    if (i < 1 || i > connection::kRoomAvCount)
        return;
    if (propsStrip.isNull())
        clearStrip();
    // Cells run row by row: i = 17 gives column 0, row 1, and i = 32 gives column 15, row 1, at
    // pixel 840, 56.
    const int col = (i - 1) % kStripColumns, row = (i - 1) / kStripColumns;
    QPainter p(&propsStrip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(col * kStripCell, row * kStripCell, kStripCell, kStripCell), propPreviewImage(prop));
}

void RoomPictures::showIn(FrameComposer &frame) const
{
    frame.setRoomShown();
    if (!roomImage.isNull())
        frame.setRoomImage(roomImage);
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        // Index 0 is unused. Null pictures are skipped, so the frame is told nothing about those
        // spots.
        if (!spotImages[static_cast<std::size_t>(i)].isNull())
            frame.setSpotImage(i, spotImages[static_cast<std::size_t>(i)]);
    }
    frame.requestRedraw();
}

void RoomPictures::showChanged(FrameComposer &frame)
{
    if (changed.none())
        return;
    if (changed[0] && !roomImage.isNull())
        frame.setRoomImage(roomImage);
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        if (changed[std::size_t(i)])
            frame.setSpotImage(i, spotImages[static_cast<std::size_t>(i)]);
    }
    changed.reset();
}

} // namespace qo::room
