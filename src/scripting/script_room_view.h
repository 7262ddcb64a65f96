// SPDX-License-Identifier: GPL-3.0-or-later
// What script routines need of the room view, its media, links and the log window. The room and
// shell subsystems implement it; every member is called on the main thread only.
#pragma once

#include <QByteArray>

namespace qo::scripting {

// What one room run has used of its links: the one gated link it may open and the one log line
// of a refused link. Main thread only: the run's hand-offs touch it.
struct RunLinkMarks {
    bool opened = false;
    bool logged = false;
};

// Who a followed link comes from: a room run, with its event and its marks, or anything else
// (client scripts, the client itself), whose links pass ungated.
struct LinkOrigin {
    bool roomRun = false;
    int event = 0;
    RunLinkMarks *marks = nullptr; // the room run's own while roomRun
};

class ScriptRoomView {
public:
    virtual ~ScriptRoomView() = default;
    // SetSpotState: sets the state, follows its link, plays its sound, redraws; checks no range.
    // The links the change follows pass the gate of `origin`.
    virtual void setSpotState(int spot, int state, const LinkOrigin &origin) = 0;
    virtual void requestRedraw() = 0; // RedrawFlag := "True"
    // DispatchURL, after the gate of `origin`.
    virtual void dispatchUrl(const QByteArray &url, const LinkOrigin &origin) = 0;
    // Leaves the room and enters `room` (SavedAV, media stopped, "[LEFT ROOM ]", reset, "[ENTER ROOM]").
    virtual void gotoRoomNumber(int room) = 0;
    // Web or Flash area n (1..4) at x, y with size w by h (each already at least 1); the room view
    // refuses local addresses and honours the web-spot setting.
    virtual void activateBrowser(int n, int x, int y, int w, int h, const QByteArray &url) = 0;
    virtual void stopVideo() = 0;
    virtual void stopMidi() = 0;
    virtual void stopWav() = 0;
    virtual void wearAvMacroSlot(int n) = 0; // 1..10; refused while pinned
    virtual void sendAvChange() = 0;         // TForm1.SendAVChange
    virtual int mouseX() const = 0;
    virtual int mouseY() const = 0;
    virtual bool escapePressed() const = 0;
    // The chat log's plain append: no colour, no link detection; scrolls unless scrolling is held.
    virtual void appendPlainLogLine(const QByteArray &text) = 0;
    // A line a room script wrote (its control characters already blanks): the log's room-script
    // style, which no server line can take, so downloaded code cannot pass for the client.
    virtual void appendRoomScriptLogLine(const QByteArray &text) = 0;
};

// A room view that does nothing: the host's stand-in until the room subsystem hands its own.
class NullRoomView final : public ScriptRoomView {
public:
    void setSpotState(int, int, const LinkOrigin &) override {}
    void requestRedraw() override {}
    void dispatchUrl(const QByteArray &, const LinkOrigin &) override {}
    void gotoRoomNumber(int) override {}
    void activateBrowser(int, int, int, int, int, const QByteArray &) override {}
    void stopVideo() override {}
    void stopMidi() override {}
    void stopWav() override {}
    void wearAvMacroSlot(int) override {}
    void sendAvChange() override {}
    int mouseX() const override { return 0; }
    int mouseY() const override { return 0; }
    bool escapePressed() const override { return false; }
    void appendPlainLogLine(const QByteArray &) override {}
    void appendRoomScriptLogLine(const QByteArray &) override {}
};

} // namespace qo::scripting
