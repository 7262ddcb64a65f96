// SPDX-License-Identifier: GPL-3.0-or-later
// The spot editing outlines (see editing_outlines.h).
#include "room/editing_outlines.h"

#include "common/chat_log.h"
#include "room/mouse_input.h"
#include "room/pixel_ops.h"

#include <QPoint>
#include <algorithm>
#include <exception>

namespace qo::room {

// Draws spot outlines straight onto the composed picture in the order of their numbers, so a later
// outline covers an earlier one where they cross. Only the spot open in the editor can change the
// room: its negative corner is moved, stored and reported before its outline and knobs are drawn.
// Each drawing step logs its own exception, and the loop goes on with the next spot.
void drawEditingOutlines(QImage &picture, connection::RoomRec &room, SpotEditor &editor, ChatLog &log)
{
    // Spots count from 1, so -1 matches none and a hidden editor leaves them all in the other
    // colour.
    const int edited = editor.isVisible() ? editor.editedSpot() : -1;
    constexpr QRgb kActive = 0xFF78FFFFu; // 120, 255, 255
    constexpr QRgb kOther = 0xFFFFFF78u;  // 255, 255, 120
    for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
        connection::SpotRect r = room.spotRect(spot);
        if (r.w <= 0 || r.h <= 0)
            continue;
        if (spot == edited) {
            try {
                // Only the corner moves and the size stays: x = -12 with w = 40 becomes x = 0 with
                // w = 40, so the right edge goes from 28 to 40.
                const bool zx = r.x < 0, zy = r.y < 0;
                if (zx || zy) {
                    r.x = std::max<std::int16_t>(r.x, 0);
                    r.y = std::max<std::int16_t>(r.y, 0);
                    room.setSpotRect(spot, r);
                    editor.showSpotClampedToZero(zx, zy);
                }
                px::rectPath(picture, r.x, r.y, r.w, r.h, kActive);
            } catch (const std::exception &e) {
                log.addChatLine(QByteArray("Workimage Active Edit Door Outline Error: ") + e.what());
            }
            if (r.w > 5 && r.h > 5) {
                try {
                    // Each knob is two 6 x 6 squares; every knob is drawn, clipped to the picture.
                    const QPoint knobs[8] = {{r.x, r.y + r.h / 2},       {r.x + 3, r.y + r.h / 2},
                                             {r.x + r.w / 2, r.y},       {r.x + r.w / 2, r.y + 3},
                                             {r.x + r.w / 2, r.y + r.h}, {r.x + r.w / 2, r.y + r.h - 3},
                                             {r.x + r.w, r.y + r.h / 2}, {r.x + r.w - 3, r.y + r.h / 2}};
                    // The two squares of a knob overlap. On the left edge they span x - 3 to x + 3
                    // and x to x + 6, which makes a knob 9 wide and 6 high that reaches inwards.
                    for (const QPoint &k : knobs)
                        px::fillBeforeCorner(picture, k.x() - 3, k.y() - 3, k.x() + 3, k.y() + 3, kActive);
                } catch (const std::exception &e) {
                    log.addChatLine(QByteArray("Workimage Active Edit Door Knob Error: ") + e.what());
                }
            }
        } else if (r.y >= 0) {
            try {
                px::rectPath(picture, r.x, r.y, r.w, r.h, kOther);
            } catch (const std::exception &e) {
                log.addChatLine(QByteArray("Workimage Door Outline Error: ") + e.what());
            }
        }
    }
}

} // namespace qo::room
