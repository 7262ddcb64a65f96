// SPDX-License-Identifier: GPL-3.0-or-later
// The room definition as the upload writes it: "[RMUL START]", the six list parts, one line per
// spot, built from one snapshot of the record; a part or spot equal to its empty template is
// marked as not sent. The closing "[RMULBITEND]" + UID is the sender's.
//
//   [RMUL START] UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|AccessLevel|
//                MaxOccupants| (WebURL|WebX|WebY|WebW|WebH|) x 4, twelve Y/N flag letters,
//                Script|Owner|OwnerPassword|UserPassword|EnterSound|Name   (no "|" after Name)
//   [RMULBIT001] UID| 256 prop IDs of AVs 1..16, each "|", then AVCount
//   [RMULBIT002] UID| 256 prop IDs of AVs 17..32, each "|", then ArrivalAV
//   [RMULBIT003] UID| 64 URLs, each "|"           [RMULBIT005] / [RMULBIT006]: pictures / media
//   [RMULBIT004] UID| 64 x Text|Y/N|URL|X|Y|Z|Size|R|G|B|A|
//   [RMULBIT0nn] UID| spot nn-10: Y/N| X|Y|W|H|Default|State|Target|Kind|ClickAV|ExtraByte|
//                TargetValue|Z|URLTarget|SpotWords| then states 0..200 x 10 numbers, each "|"
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qo::tools {

struct DefinitionLine {
    QByteArray tag;     // 12 characters
    QByteArray payload; // UID and body
    bool send = true;   // false: the body equals its empty template
};

inline constexpr int kDefinitionLines = 71; // line 1, six parts, 64 spots

// All 71 lines of `room` in sending order.
std::vector<DefinitionLine> definitionLines(const connection::RoomRec &room);

// A text that would break the lines for every client: "|" in any text but the name (where it
// ends nothing, being last), or CR, LF or NUL in any. The message names the field and element;
// nothing when the room can be sent.
std::optional<QString> definitionRefusal(const connection::RoomRec &room);

} // namespace qo::tools
