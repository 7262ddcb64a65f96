// SPDX-License-Identifier: GPL-3.0-or-later
// A text measure with fixed advances, so wrap and placement tests compute by hand: every character
// is 6 pixels wide, "W" 10.
#pragma once

#include "room/room_text.h"

namespace qo::room::test {

class FixedMeasure final : public TextMeasure {
public:
    int width(QStringView text) const override
    {
        int w = 0;
        for (QChar c : text)
            w += c == u'W' ? 10 : 6;
        return w;
    }
};

} // namespace qo::room::test
