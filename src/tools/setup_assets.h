// SPDX-License-Identifier: GPL-3.0-or-later
// The data an installation starts with: the default props, the chimes, the room picture, the
// favourites record and the readme. All of it is made by this code; nothing is shipped beside
// the program.
#pragma once

#include "avatars/av_macro.h"
#include "avatars/prop_record.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <array>

namespace qo::tools {

// One row of the default props: ID and anchors.
struct DefaultPropRow {
    const char *id;
    int nameY;
    int talkX, talkY, thinkX, thinkY, stickyX, stickyY;
};
inline constexpr int kDefaultPropCount = 12;
const std::array<DefaultPropRow, kDefaultPropCount> &defaultPropRows();

// Picture k (1..12) of the default set, 224 x 224 ARGB32: 1 is the built-in AV, 2..12 figures of
// their own; (0, 255, 0, 0) under alpha 0.
QImage defaultPropPicture(int k);

// Prop k (1..12) with its row's ID and anchors, "Default Qo Prop", the creator, delay 1, no date.
// Prop 1 turns alpha-0 pixels into the empty pixel; 2..12 take their pictures as they are.
avatars::PropRec defaultProp(int k);

// Macro i (1..10) wears the one prop "2000000000000000" + i ("20000000000000010" for 10).
avatars::AvMacros defaultAvMacros();

// A standard MIDI file (format 1, a tempo track and a note track, 120 ticks a quarter) for each
// name of chimeFiles(); empty for another name.
QByteArray chimeMidi(const QString &name);

// The default room picture: a baseline JPEG of 1014 x 694.
QByteArray defaultRoomJpeg();

// The installer's favourites file: one 432-byte record for `userName` (cut to 40 bytes).
QByteArray installedFavourites(QByteArrayView userName);
inline constexpr int kInstalledChatPort = 8886;
inline constexpr int kInstalledMediaPort = 8887;

// The readme: the licence and the notices of the libraries the program is built with.
QList<QByteArray> setupNoticeLines();

} // namespace qo::tools
