// SPDX-License-Identifier: GPL-3.0-or-later
// The rules behind the main window's small controls, without widgets: the tool band's click zones
// and hints, the room AV strip, the staff rename line. The window turns clicks into these calls.
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace qo::shell {

inline constexpr char kNoLongerWhispering[] = "You are no longer whispering.";
inline constexpr char kChangeNamePrompt[] = "Set Name To:";

// ToolBand: 16-pixel zones from the left; every X past the fifth zone is the props window.
enum class ToolBandZone { Connect, Setup, LogToggle, UsersList, RoomsList, PropSets };
ToolBandZone toolBandZone(int x);

struct ToolBandHint {
    const char *languageKey; // caption-file key, "=" included
    const char *defaultText;
};
ToolBandHint toolBandHint(ToolBandZone zone);

// PropsImage: 56 x 56 cells, 16 across, two rows; the room AV number (1..32) under a point.
int roomAvStripIndex(int x, int y);
// One "[RMAVFRAME#]" + p + "," + prop ID line per non-empty prop ID of room AV `index`; none when
// the index is past the room's AV count or 32.
QList<QByteArray> roomAvFrameLines(const connection::RoomRec &room, int index);

// "Set " + name + "'s name to another name."
QByteArray changeNameCaption(QByteArrayView currentName);
// "[CHANGENAME]" + length code of the current name + the name + NameY + "," + the new name; none for
// an empty new name or a name too long to be coded.
std::optional<QByteArray> changeNameLine(QByteArrayView currentName, int nameY, QByteArrayView newName);

} // namespace qo::shell
