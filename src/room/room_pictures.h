// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures a room load paints and the download completion repaints: the background, the 64
// spot pictures and the room AV strip, with their loading rules. The frame shows copies of them.
#pragma once

#include "avatars/prop_record.h"
#include "common/chat_log.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <bitset>
#include <optional>

namespace qo::room {

class FrameComposer;

inline constexpr int kStripCell = 56;          // pixels
inline constexpr int kStripColumns = 16;
inline constexpr QRgb kPreviewBackground = 0xFF606074; // 96, 96, 116 where a prop is transparent

// How a PNG file says it is transparent, read from its own chunks (Qt's reader hides them).
enum class PngTransparency { NotPng, None, SingleColour, AlphaChannel };
PngTransparency pngTransparency(const QByteArray &fileBytes);

// A prop painted as the strip and the profile preview show it: column-major planes, alpha kept,
// fully transparent pixels opaque 96, 96, 116.
QImage propPreviewImage(const avatars::PropRec &prop);

// LoadSpotImage's picture rule: a PNG with an alpha channel keeps it pixel by pixel; any other
// picture is loaded opaque. The error line when it does not decode.
std::optional<QImage> loadSpotPicture(const QString &path, const QByteArray &name, QByteArray *error);

struct RoomPictures {
    QImage roomImage;                     // RoomImage1
    std::array<QImage, 65> spotImages;    // SpotImages 1..64
    QImage propsStrip;                    // PropsImage: 16 x 2 cells of 56 px
    // The pictures drawn on since the frame last took them: bit 0 the background, 1..64 the rest.
    std::bitset<65> changed;

    // The background opaque black, 1014 x 694 when there is none yet.
    void clearRoomImage();
    // The file `name` of `mediaFolder` into spot picture i (1..64) by LoadSpotImage's rule; a name
    // the validator refuses or a picture that does not load leaves it, with a chat line.
    void loadSpotImage(int i, const QString &mediaFolder, const QByteArray &name, ChatLog &chat);
    // The strip opaque black, then cell i (1..32) painted from a prop scaled to 56 x 56.
    void clearStrip();
    void drawStripCell(int i, const avatars::PropRec &prop);
    // The frame takes copies of the pictures it has and redraws; the welcome screen gives way.
    void showIn(FrameComposer &frame) const;
    // The frame takes copies of the changed pictures only, once per frame however often they
    // were drawn on.
    void showChanged(FrameComposer &frame);
};

} // namespace qo::room
