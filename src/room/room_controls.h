// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small controls beside the room view that clicks, menus and typed lines change.
// The client's composition root implements it over the window.
#pragma once

namespace qo::room {

class RoomControls {
public:
    virtual ~RoomControls() = default;
    // WhisperImage: shown while the whisper list holds a name.
    virtual void showWhisperImage(bool shown) = 0;
    // The status label reads "To stop whispering click here.".
    virtual void showWhisperStatus() = 0;
    // The key-capture button (JoystickGrid) takes the keyboard focus.
    virtual void focusKeyCapture() = 0;
};

} // namespace qo::room
