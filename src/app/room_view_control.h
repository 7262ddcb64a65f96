// SPDX-License-Identifier: GPL-3.0-or-later
// The room view the tags and resets change: the frame composer and the main window's AV selector.
#pragma once

#include "connection/room_view.h"

namespace qo::app {

struct ClientParts;

class RoomViewControl final : public connection::RoomView {
public:
    explicit RoomViewControl(ClientParts &parts) : m_parts(parts) {}
    void requestRedraw() override;
    void setFrameReady() override;
    void clearViewImages() override;
    void clearAvWorkImage() override;
    void hidePropsPanel() override;
    void setDimming(int value) override;
    void setSpotStateLocally(int spot, int state) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
