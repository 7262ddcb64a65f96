// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor as the frame and spot dragging see it, until its window is built: never shown,
// no spot edited, not in edit mode. Its edits are never asked for while it is not shown; if they
// were, the debug line says so.
#pragma once

#include "room/mouse_input.h"

namespace qo::app {

struct ClientParts;

class AbsentRoomEditor final : public room::SpotEditor {
public:
    explicit AbsentRoomEditor(ClientParts &parts) : m_parts(parts) {}
    bool isVisible() const override { return false; }
    int editedSpot() const override { return -1; }
    bool roomEditMode() const override { return false; }
    void showSpotRect(int x, int y, int w, int h) override;
    void showSpotClampedToZero(bool x, bool y) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
