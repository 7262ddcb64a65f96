// SPDX-License-Identifier: GPL-3.0-or-later
// What the tag handlers and the room resets ask of the room picture and the main window around
// it. The client's composition root implements it over the frame and the windows.
#pragma once

namespace qo::connection {

class RoomView {
public:
    virtual ~RoomView() = default;
    // RedrawFlag := "True": the next frame recomposes the room.
    virtual void requestRedraw() = 0;
    // FrameReady := True: frames may run again after a room or user-table change.
    virtual void setFrameReady() = 0;
    // The main and background pictures and the AV work picture opaque black, the 64 spot pictures
    // transparent.
    virtual void clearViewImages() = 0;
    // The AV work picture opaque black.
    virtual void clearAvWorkImage() = 0;
    // The AV selector out of view.
    virtual void hidePropsPanel() = 0;
    // Dims the room: a view-sized black overlay of alpha 255 - value; 255 removes the overlay.
    virtual void setDimming(int value) = 0;
    // Spot `spot` (1..kSpotCount) in state `state` here only, without a line to the server: its
    // picture, and the medium a local change plays.
    virtual void setSpotStateLocally(int spot, int state) = 0;
};

} // namespace qo::connection
