// SPDX-License-Identifier: GPL-3.0-or-later
// The room view of a headless test: it records what the tags and resets asked of it.
#pragma once

#include "connection/room_view.h"

#include <QByteArrayList>

namespace qo::test {

class RecordingRoomView : public connection::RoomView {
public:
    void requestRedraw() override { ++redraws; }
    void setFrameReady() override { frameReady = true; }
    void clearViewImages() override { calls << "clear view"; }
    void clearAvWorkImage() override { calls << "clear av work"; }
    void hidePropsPanel() override { calls << "hide props"; }
    void setDimming(int value) override { dimming = value; }
    void setSpotStateLocally(int spot, int state) override
    {
        calls << "spot " + QByteArray::number(spot) + " state " + QByteArray::number(state);
    }

    int redraws = 0;
    bool frameReady = false;
    int dimming = 255;
    QByteArrayList calls;
};

} // namespace qo::test
