// SPDX-License-Identifier: GPL-3.0-or-later
// The room view of the room tests: a real frame composer behind the resets' and tags' view.
#pragma once

#include "connection/room_view.h"
#include "room/frame_composer.h"

namespace qo::test {

class FrameRoomView : public connection::RoomView {
public:
    explicit FrameRoomView(room::FrameComposer &frame) : m_frame(frame) {}
    void requestRedraw() override { m_frame.requestRedraw(); }
    void setFrameReady() override { m_frame.setFrameReady(true); }
    void clearViewImages() override { m_frame.clearViewImages(); }
    void clearAvWorkImage() override { m_frame.requestRedraw(); }
    void hidePropsPanel() override {}
    void setDimming(int value) override { m_frame.setDimming(value); }
    void setSpotStateLocally(int, int) override {}

private:
    room::FrameComposer &m_frame;
};

} // namespace qo::test
