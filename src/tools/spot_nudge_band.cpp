// SPDX-License-Identifier: GPL-3.0-or-later
// The spot nudge band (see spot_nudge_band.h).
#include "tools/spot_nudge_band.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace qo::tools {

namespace {

// A value made smaller: by 10 it stops at 0, by 1 it moves only while above 0.
int smaller(int v, int step)
{
    if (step > 1)
        return std::max(0, v - step);
    return v > 0 ? v - 1 : v;
}

// `grown` made larger beside `other` within `end`: by 10 a sum that would pass `end` leaves the
// grown value at end - 1 - other; by 1 it moves only while the sum is below `end`.
int larger(int grown, int other, int step, int end)
{
    if (step > 1)
        return grown + other + step > end ? end - 1 - other : grown + step;
    return grown + other < end ? grown + 1 : grown;
}

// The integer an edit holds, as the platform's conversion reads it: optional blanks and sign,
// decimal digits or "$" with hexadecimal ones, within 32 bits.
std::optional<int> toInt(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith("-$"))
        v = -t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

} // namespace

SpotNudge spotNudgeAt(int x)
{
    struct Part {
        int lastX;
        SpotNudge part;
    };
    static constexpr Part kParts[] = {
        {9, SpotNudge::Left},    {20, SpotNudge::Down},  {31, SpotNudge::Up},       {40, SpotNudge::Right},
        {51, SpotNudge::Taller}, {66, SpotNudge::Wider}, {80, SpotNudge::Narrower}, {91, SpotNudge::Shorter},
        {102, SpotNudge::PreviousSpot},
    };
    for (const Part &p : kParts) {
        if (x <= p.lastX)
            return p.part;
    }
    return SpotNudge::NextSpot;
}

SpotRect nudgeSpot(SpotRect r, SpotNudge part, int step)
{
    switch (part) {
    case SpotNudge::Left: r.x = smaller(r.x, step); break;
    case SpotNudge::Down: r.y = larger(r.y, r.height, step, kRoomSpotBottom); break;
    case SpotNudge::Up: r.y = smaller(r.y, step); break;
    case SpotNudge::Right: r.x = larger(r.x, r.width, step, kRoomSpotRight); break;
    case SpotNudge::Taller: r.height = larger(r.height, r.y, step, kRoomSpotBottom); break;
    case SpotNudge::Wider: r.width = larger(r.width, r.x, step, kRoomSpotRight); break;
    case SpotNudge::Narrower: r.width = smaller(r.width, step); break;
    case SpotNudge::Shorter: r.height = smaller(r.height, step); break;
    case SpotNudge::PreviousSpot:
    case SpotNudge::NextSpot: break;
    }
    return r;
}

void pressSpotNudgeBand(SpotNudgeEditor &editor, int x, bool shift)
{
    using Edit = SpotNudgeEditor::Edit;
    const SpotNudge part = spotNudgeAt(x);
    if (part == SpotNudge::PreviousSpot) {
        editor.previousSpot();
    } else if (part == SpotNudge::NextSpot) {
        editor.nextSpot();
    } else {
        // Only the edits the part works with are read: one for a shrink, two for a growth.
        const bool horizontal = part == SpotNudge::Left || part == SpotNudge::Right || part == SpotNudge::Wider
                                || part == SpotNudge::Narrower;
        const bool needsX = part == SpotNudge::Left || part == SpotNudge::Right || part == SpotNudge::Wider;
        const bool needsWidth = part == SpotNudge::Right || part == SpotNudge::Wider || part == SpotNudge::Narrower;
        const bool needsY = !horizontal && part != SpotNudge::Shorter;
        const bool needsHeight = !horizontal && part != SpotNudge::Up;
        SpotRect r;
        for (const auto &[edit, value, needed] :
             {std::tuple{Edit::X, &r.x, needsX}, std::tuple{Edit::Y, &r.y, needsY},
              std::tuple{Edit::Width, &r.width, needsWidth}, std::tuple{Edit::Height, &r.height, needsHeight}}) {
            if (!needed)
                continue;
            const QByteArray text = editor.editText(edit);
            const std::optional<int> v = toInt(text);
            if (!v) {
                editor.conversionFailed("'" + text + "' is not a valid integer value");
                return;
            }
            *value = *v;
        }
        const SpotRect nudged = nudgeSpot(r, part, shift ? 10 : 1);
        if (nudged.x != r.x)
            editor.setEditValue(Edit::X, nudged.x);
        if (nudged.y != r.y)
            editor.setEditValue(Edit::Y, nudged.y);
        if (nudged.width != r.width)
            editor.setEditValue(Edit::Width, nudged.width);
        if (nudged.height != r.height)
            editor.setEditValue(Edit::Height, nudged.height);
    }
    editor.testRoom();
}

} // namespace qo::tools
