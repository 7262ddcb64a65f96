// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's chat line (Edit1) as the room's input sees it. The client's composition root
// implements it over the window; tests record what was asked.
#pragma once

#include <QString>

namespace qo::room {

class ChatLine {
public:
    virtual ~ChatLine() = default;
    // The typed text; the line is left empty.
    virtual QString takeText() = 0;
    // Appends to the typed text, the cursor at its end.
    virtual void append(const QString &text) = 0;
    // The line has the keyboard focus and holds text (the keyboard's modifiers then drop).
    virtual bool focusedWithText() const = 0;
};

} // namespace qo::room
