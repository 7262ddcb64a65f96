// SPDX-License-Identifier: GPL-3.0-or-later
// The room's names for the shared text faces (platform/text_faces.h), which the AV editor's
// preview draws with too.
#pragma once

#include "platform/text_faces.h"

namespace qo::room {

using platform::drawTextAt;
using platform::FontMeasure;
using platform::kRoomFontFile;
using platform::pixelSizeForPoints;
using platform::RoomFonts;
using platform::TextMeasure;
using platform::TextPicture;
using platform::textPicture;

} // namespace qo::room
