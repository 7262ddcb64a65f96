// SPDX-License-Identifier: GPL-3.0-or-later
// What the frame asks of the running client: the room view widget's repaint, the room count, the
// keyboard's Ctrl, the upgrade icon, the chat line's font and my position's labels. Made before the
// frame; the windows it reaches come later, and the frame runs only once they exist.
#pragma once

#include "room/frame_composer.h"

namespace qo::app {

struct ClientParts;

class FrameHostControl final : public room::FrameHost {
public:
    explicit FrameHostControl(ClientParts &parts) : m_parts(parts) {}
    void repaint() override;
    int roomCount() const override;
    bool ctrlDown() const override;
    bool upgradeAnnounced() const override;
    void setUpgradeIconVisible(bool visible) override;
    void setChatInputPointSize(int pt) override;
    void showMyPosition(int x, int y, int z) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
