// SPDX-License-Identifier: GPL-3.0-or-later
// The spot nudge band of the log window's staff strip (ToolBandC, 114 pixels, ten parts): while
// the room editor is open, a press moves or resizes the edited spot's rectangle in the editor's
// edits by 1 (10 with Shift), or steps to the previous or next spot, and then tries the room so
// the view shows the change. The rectangle stays inside the room: Y + height below 694,
// X + width below 1014, no value below 0.
#pragma once

#include <QByteArray>

#include <optional>

namespace qo::tools {

inline constexpr int kSpotNudgeBandWidth = 114;
inline constexpr int kRoomSpotBottom = 694; // Y + height stays below it
inline constexpr int kRoomSpotRight = 1014; // X + width stays below it

// The ten parts of the band, left to right.
enum class SpotNudge {
    Left,         // 0-9: X smaller
    Down,         // 10-20: Y larger
    Up,           // 21-31: Y smaller
    Right,        // 32-40: X larger
    Taller,       // 41-51: height larger
    Wider,        // 52-66: width larger
    Narrower,     // 67-80: width smaller
    Shorter,      // 81-91: height smaller
    PreviousSpot, // 92-102
    NextSpot,     // 103 and more
};
SpotNudge spotNudgeAt(int x);

struct SpotRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const SpotRect &, const SpotRect &) = default;
};
// The rectangle after one nudge by `step` (1 or 10); the spot steps leave it as it is.
SpotRect nudgeSpot(SpotRect r, SpotNudge part, int step);

// The room editor as the band sees it: its four rectangle edits as typed, its spot arrows and
// its test button.
class SpotNudgeEditor {
public:
    virtual ~SpotNudgeEditor() = default;
    enum class Edit { X, Y, Width, Height }; // RmSpotXEdit, RmSpotYEdit, RmSpotWidthEdit, RmSpotHeightEdit
    virtual QByteArray editText(Edit edit) const = 0;
    virtual void setEditValue(Edit edit, int value) = 0;
    virtual void previousSpot() = 0; // SRSpotDec
    virtual void nextSpot() = 0;     // SRSpotInc
    virtual void testRoom() = 0;     // SRTestRoomSpeedButton
    // An edit held no number: the conversion's message ("'%s' is not a valid integer value").
    virtual void conversionFailed(const QByteArray &message) = 0;
};

// ToolBandCMouseDown once the band is enabled and RoomEditorActive: the part under `x` acts.
// An edit without a number stops the press before anything changes.
void pressSpotNudgeBand(SpotNudgeEditor &editor, int x, bool shift);

} // namespace qo::tools
