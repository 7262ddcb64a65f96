// SPDX-License-Identifier: GPL-3.0-or-later
// Zones, strip cells and the rename line of the main window's controls.
#include "shell/main_controls.h"

#include "connection/field_length.h"

#include <algorithm>

namespace qo::shell {

namespace {

// Turns click positions into zones and cell numbers, builds the text lines the window shows or
// sends, and applies small changes to AV and whisper records. The functions keep no state of their
// own: they work on their arguments, and the caller does the drawing and sending.
constexpr int kZoneWidth = 16;
constexpr int kCell = 56;
constexpr int kCellsAcross = 16;

// Indexed by the value of ToolBandZone, so the order here must match the enum.
constexpr ToolBandHint kHints[] = {
    {"CONNECTICONHINT=", "Connect To Other Qo Servers."},
    {"SETUPICONHINT=", "Setup and Utilities."},
    {"LOGTOGGLEHINT=", "Toggle Log."},
    {"USERSLISTHINT=", "Users List."},
    {"ROOMSLISTHINT=", "Rooms List."},
    {"PROPSSETHINT=", "Prop Set Window."},
};

} // namespace

ToolBandZone toolBandZone(int x)
{
    // X from 0 to 79 falls in the first five zones: 79 / 16 = 4, RoomsList. Negative values are
    // caught too, since -5 / 16 would round to 0, Connect.
    if (x < 0 || x >= 5 * kZoneWidth)
        return ToolBandZone::PropSets;
    return static_cast<ToolBandZone>(x / kZoneWidth);
}

ToolBandHint toolBandHint(ToolBandZone zone)
{
    return kHints[static_cast<int>(zone)];
}

int roomAvStripIndex(int x, int y)
{
    // Point (60, 60) gives 60 / 56 + 1 + 16 = 18, the second cell of the lower row. X is not
    // limited here, so it must lie within the strip.
    return x / kCell + 1 + (y > kCell - 1 ? kCellsAcross : 0);
}

QList<QByteArray> roomAvFrameLines(const connection::RoomRec &room, int index)
{
    QList<QByteArray> lines;
    if (index < 1 || index > room.avCount() || index > connection::kRoomAvCount)
        return lines;
    for (int p = 1; p <= connection::kRoomAvProps; ++p) {
        const QByteArray id = room.roomAvPropId(index, p);
        if (!id.isEmpty())
            lines << "[RMAVFRAME#]" + QByteArray::number(p) + ',' + id;
    }
    return lines;
}

QByteArray changeNameCaption(QByteArrayView currentName)
{
    return "Set " + currentName.toByteArray() + "'s name to another name.";
}

std::optional<QByteArray> changeNameLine(QByteArrayView currentName, int nameY, QByteArrayView newName)
{
    const std::optional<char> code = connection::encodeFieldLength(currentName);
    if (newName.isEmpty() || !code)
        return std::nullopt;
    return "[CHANGENAME]" + QByteArray(1, *code) + currentName.toByteArray() + QByteArray::number(nameY) + ',' +
           newName.toByteArray();
}

QByteArray webPage(const char *path)
{
    return QByteArray(kWebSite) + path;
}

int aboutBoxToggledLeft(int left)
{
    // Any position other than the hidden one counts as shown.
    return left == kAboutBoxHiddenLeft ? kAboutBoxShownLeft : kAboutBoxHiddenLeft;
}

PropOffResult propOff(connection::AvRec &av)
{
    if (av.frameCount <= 1)
        return PropOffResult::GoNaked;
    --av.frameCount;
    // Keeps the current frame within the reduced count: frame 3 of 3 becomes 2 of 2.
    av.currentFrame = std::min(av.currentFrame, av.frameCount);
    return PropOffResult::OneFewer;
}

void stopWhispering(connection::WhisperList &whispers)
{
    // Names are held from slot 1, and the clamp keeps a bad count from running past the last slot.
    const int count = std::clamp(whispers.count, 0, connection::kWhisperSlots);
    for (int i = 1; i <= count; ++i)
        whispers.names[static_cast<std::size_t>(i)].clear();
    whispers.count = 0;
}

} // namespace qo::shell
