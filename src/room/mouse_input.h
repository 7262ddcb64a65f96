// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse input on the room view, headless: the user under the pointer, the spots a click acts on,
// each spot kind's click action, doors, links, labels, the walk target and the whisper toggle.
// The view widget turns Qt events into these calls. Main thread only.
#pragma once

#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "room/step_sequencer.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <QRandomGenerator>

#include <functional>
#include <optional>
#include <vector>

namespace qo::connection {
class RoomView;
}

namespace qo::room {

class RoomActions;
class RoomControls;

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

// The name anchor (NameY) of my prop 1, which bounds walking at the room's bottom; 80 without a
// slot of mine.
int myNameY(const connection::RoomUsers &users);

// A visible label with a link: its text's box in the room face at 8 points, where a click follows
// the link. Nothing for a hidden label or one without a link.
std::optional<QRect> labelLinkBox(const connection::RoomRec &room, int label);

// The walk target of a click: the point minus 112, clamped as the room picture's size and my
// name anchor allow.
struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};
Point walkTarget(int mx, int my, int viewWidth, int viewHeight, int nameY);

// The room editor as spot dragging and the frame see it; the client implements it over the
// editor window, which comes with later work (until then it is never shown).
class SpotEditor {
public:
    virtual ~SpotEditor() = default;
    virtual bool isVisible() const = 0;
    virtual int editedSpot() const = 0; // SRSpotNumber
    // RmSpotXEdit, RmSpotYEdit, RmSpotWidthEdit, RmSpotHeightEdit take the new numbers.
    virtual void showSpotRect(int x, int y, int w, int h) = 0;
    // RoomEditMode: the frame outlines every spot.
    virtual bool roomEditMode() const = 0;
    // RmSpotXEdit / RmSpotYEdit show "0": the edited spot's edge was clamped to the picture.
    virtual void showSpotClampedToZero(bool x, bool y) = 0;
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
};

// The left button's release on the room view: the room script's click event, then every spot
// under the point, doors, links, labels, walking and the whisper toggle.
class MouseInput {
public:
    MouseInput(connection::ClientContext &ctx, StepSequencer &sequencer, connection::RoomChange &roomChange,
               RoomActions &actions, RoomControls &controls, connection::RoomView &view);

    // Room event 3 with "mx,my" when the room script is ready, then after a 200 ms pause (on the
    // sequencer, keeping the click point, Ctrl/Alt and the generations) the click itself.
    void leftButtonReleased(const ClickState &click);
    // The click itself, without the event and its pause.
    void spotClick(const ClickState &click);

    // Test seam: 0..n-1 for the random spot kinds; QRandomGenerator's by default.
    std::function<int(int)> randomBelow = [](int n) {
        return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
    };

private:
    void send(QByteArrayView tag, QByteArrayView payload);

    connection::ClientContext &m_ctx;
    StepSequencer &m_sequencer;
    connection::RoomChange &m_roomChange;
    RoomActions &m_actions;
    RoomControls &m_controls;
    connection::RoomView &m_view;
};

// A door: leaves and sends "[ENTER ROOM]" + r. An unsent line ends it with "Error changing rooms: "
// and the writer's reason in the chat log.
void takeDoor(connection::RoomChange &change, int room);

// Pop: leaves, then after 200 ms (on the sequencer: a room or connection change in
// between drops the rest) enters MyRoomNumber again.
void popOutAndBackIn(StepSequencer &sequencer, connection::RoomChange &change);

} // namespace qo::room
