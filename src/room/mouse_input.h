// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse input on the room view, headless: the user under the pointer, the spots a click acts on,
// each spot kind's click action, doors, links, the walk target and the whisper toggle. The view
// widget turns Qt events into these calls. Main thread only.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "room/step_sequencer.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qo::room {

// The last slot 0..lastUserIndex whose AV box holds (mx, my) strictly inside its 25-pixel
// margin: X+25 < mx < X+199 and Y+25 < my < Y+199. -1 for none.
int userUnderPointer(const connection::RoomUsers &users, int mx, int my);

// Spots 1..64 whose rectangle strictly contains the point, in spot order.
std::vector<int> spotsUnder(const connection::RoomRec &room, int mx, int my);

// What a spot's kind does on a click (before links and walking).
struct KindAction {
    int spot = 0;                   // the target spot t whose state changes, 0 for none
    int newState = -1;              // its new state (a byte), -1 for no local change
    QByteArray tag, payload;        // a line to send, empty tag for none
    bool focusJoystick = false;     // kind 201
};

// `randomBelow(n)` gives 0..n-1. Target 0 or above 64 names no spot: nothing changes or is sent.
KindAction kindAction(const connection::RoomRec &room, int spot, bool roomLocked,
                      const std::function<int(int)> &randomBelow);

// The walk target of a click: the point minus 112, clamped as the room picture's size and my
// name anchor allow.
struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};
Point walkTarget(int mx, int my, int viewWidth, int viewHeight, int nameY);

// The room editor as spot dragging sees it (the editor window implements it later).
class SpotEditor {
public:
    virtual ~SpotEditor() = default;
    virtual bool isVisible() const = 0;
    virtual int editedSpot() const = 0; // SRSpotNumber
    // RmSpotXEdit, RmSpotYEdit, RmSpotWidthEdit, RmSpotHeightEdit take the new numbers.
    virtual void showSpotRect(int x, int y, int w, int h) = 0;
};

// Pointer state of the room view.
struct PointerState {
    int mouseX = 0, mouseY = 0;  // GETMOUSEX / GETMOUSEY; 0 once the pointer left the view
    bool mouseLeftDown = false;
    bool spotEdgeDragged = false;
    void left() { mouseX = mouseY = 0; }
};

// Edge dragging while the left button is down and the editor is open: the left, top, bottom and
// right handles (3 pixels either way, bounds included) in that order, each seeing the changes of
// the ones before. True when an edge moved.
bool dragSpotEdges(connection::RoomRec &room, SpotEditor *editor, int mx, int my);

// What a left click needs of the room, the view and other subsystems. Empty hooks do nothing.
struct ClickHooks {
    LineSender *sender = nullptr;
    ChatLog *chat = nullptr;
    std::function<bool()> connected;
    std::function<bool()> roomScriptReady;
    std::function<void(int event, const QByteArray &text, const QByteArray &who)> runRoomScript;
    std::function<void(int spot, int state)> setSpotState;   // local change, redraw, link, sound
    std::function<void(const QByteArray &url)> dispatchUrl;
    std::function<void()> focusJoystick;
    std::function<void(int room)> takeDoor;                  // leaves and enters room r
    std::function<std::optional<QRect>(int label)> labelBox; // visible labels with a link only
    std::function<int(int)> randomBelow;
    std::function<void()> requestRedraw;
    std::function<void()> showWhisperStatus;                 // "To stop whispering click here."
    std::function<void(bool shown)> showWhisperImage;
};

struct ClickState {
    int mx = 0, my = 0;
    bool ctrl = false, alt = false;
    // The user under the pointer at the click (MouseUserIndex) and that user's name; nothing reads
    // users.mouseUserIndex instead. A slot that holds someone else by the time the click is handled
    // gets no whisper toggle.
    std::optional<int> mouseUser;
    QByteArray mouseUserName;
    bool spotEdgeDragged = false;
    int viewWidth = 1014, viewHeight = 694;
    int myNameY = 80;
};

// Steps 4 to 9 of a left-button release: spots, doors, links, labels, walking and whispering.
// The room click event and its pause (steps 3) come before, through the sequencer.
void spotClick(connection::RoomRec &room, connection::RoomUsers &users, connection::RoomLocalState &local,
               const ClickState &click, const ClickHooks &hooks);

// A left-button release: room event 3 with "mx,my" when the room script is ready, then after a
// 200 ms pause (on the sequencer, keeping the click point, Ctrl/Alt and the generations) steps 4
// to 9. The room, users and local state must outlive the sequencer's pending steps.
void leftButtonReleased(StepSequencer &sequencer, connection::RoomRec &room, connection::RoomUsers &users,
                        connection::RoomLocalState &local, const ClickState &click, const ClickHooks &hooks);

// A door: leaves and sends "[ENTER ROOM]" + r. An unsent line ends it with "Error changing rooms: "
// and the writer's reason in the chat log.
void takeDoor(connection::RoomChange &change, int room);

// PopOutAndBackIn: leaves, then after 200 ms (on the sequencer: a room or connection change in
// between drops the rest) enters MyRoomNumber again.
void popOutAndBackIn(StepSequencer &sequencer, connection::RoomChange &change);

} // namespace qo::room
