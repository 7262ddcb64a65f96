// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room view in the running client: the room wiring's spot states, link
// dispatcher, media output and player, web spots, own AV, pointer and key state, and the chat
// log's plain append, behind the one interface the script routines call. Main thread only: the
// routines reach it through the script host's synchronous hand-off.
#pragma once

#include "scripting/script_room_view.h"

#include <QByteArray>

#include <functional>

namespace qo::platform {
class MediaOutput;
}

namespace qo::room {
class FrameComposer;
class LinkDispatcher;
class OwnAv;
class SpotStates;
class WebSpots;
struct PointerState;
} // namespace qo::room

namespace qo::app {

class ScriptRoomView final : public scripting::ScriptRoomView {
public:
    // Any part may be missing; its routines then do nothing (getters answer 0 or false).
    struct Parts {
        room::SpotStates *spots = nullptr;
        room::LinkDispatcher *links = nullptr;  // GotoURL, GotoRoomNumber, StopVid
        platform::MediaOutput *output = nullptr; // StopMid, StopWAV
        room::WebSpots *webSpots = nullptr;      // ActivateBrowser
        room::FrameComposer *frame = nullptr;    // RedrawFlag
        const room::PointerState *pointer = nullptr; // MouseX, MouseY
        std::function<room::OwnAv *()> ownAv;    // made once the AV macros are attached
        std::function<bool()> escapePressed;     // EscapePressed
        // The log window's plain line: no colour, no link styling; scrolls unless held.
        std::function<void(const QByteArray &)> appendPlainLogLine;
    };

    explicit ScriptRoomView(Parts parts) : m_parts(std::move(parts)) {}

    void setSpotState(int spot, int state) override;
    void requestRedraw() override;
    void dispatchUrl(const QByteArray &url) override;
    void gotoRoomNumber(int room) override;
    void activateBrowser(int n, int x, int y, int w, int h, const QByteArray &url) override;
    void stopVideo() override;
    void stopMidi() override;
    void stopWav() override;
    void wearAvMacroSlot(int n) override;
    void sendAvChange() override;
    int mouseX() const override;
    int mouseY() const override;
    bool escapePressed() const override;
    void appendPlainLogLine(const QByteArray &text) override;

private:
    room::OwnAv *ownAv() const { return m_parts.ownAv ? m_parts.ownAv() : nullptr; }

    Parts m_parts;
};

} // namespace qo::app
