// SPDX-License-Identifier: GPL-3.0-or-later
// What the frame asks of the windows around it, in headless tests: repaints counted, the upgrade
// icon and my position recorded, the keyboard's Ctrl and the room count set by the test; and a
// room editor the test opens and points at a spot.
#pragma once

#include "room/frame_composer.h"
#include "room/mouse_input.h"

#include <QList>
#include <QRect>

namespace qo::test {

class RecordingFrameHost : public room::FrameHost {
public:
    void repaint() override { ++repaints; }
    int roomCount() const override { return users; }
    bool ctrlDown() const override { return ctrl; }
    bool upgradeAnnounced() const override { return upgrade; }
    void setUpgradeIconVisible(bool visible) override { upgradeShown << visible; }
    void setChatInputPointSize(int pt) override { inputPt = pt; }
    void showMyPosition(int x, int y, int z) override { position = {x, y, z}; }

    int repaints = 0;
    int users = 0;
    bool ctrl = false;
    bool upgrade = false;
    QList<bool> upgradeShown;
    int inputPt = 0;
    std::array<int, 3> position{};
};

class TestRoomEditor : public room::SpotEditor {
public:
    bool isVisible() const override { return visible; }
    int editedSpot() const override { return spot; }
    void showSpotRect(int x, int y, int w, int h) override { shown << QRect(x, y, w, h); }
    bool roomEditMode() const override { return editMode; }
    void showSpotClampedToZero(bool x, bool y) override
    {
        zeroX = x;
        zeroY = y;
    }

    bool visible = false;
    int spot = -1;
    bool editMode = false;
    bool zeroX = false, zeroY = false;
    QList<QRect> shown;
};

} // namespace qo::test
