// SPDX-License-Identifier: GPL-3.0-or-later
// Hit tests and spot-click decisions.
#include "room/mouse_input.h"

#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "room/room_actions.h"
#include "room/room_controls.h"
#include "room/room_text.h"
#include "room/user_menu_commands.h"

#include <QFontMetrics>
#include <QRandomGenerator>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace qo::room {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;

// Decides what a left click in the room does, from the hit tests to the lines sent to the server.
// A release fixes the user under the pointer and lets the room script see the click; the click
// itself then acts on the spots under the point, next on doors or links, and, unless a door was
// taken, on label links, walking and the whisper toggle. The free helpers leave the room data
// alone, except the edge drag, which writes a spot's rectangle. Taking a door and popping out and
// back in share one leaving step.
int userUnderPointer(const connection::RoomUsers &users, int mx, int my)
{
    int found = -1;
    const int last = std::min(users.lastUserIndex(), connection::kMaxRoomUsers - 1);
    for (int i = 0; i <= last; ++i) {
        const auto &u = users[i];
        // The box is centred 112 pixels from the user's corner, the same offset walkTarget
        // subtracts. For u.x = 100 it covers x 126 to 298. The loop runs on after a hit, so where
        // users overlap the highest index wins.
        if (u.x + 25 < mx && mx < u.x + 199 && u.y + 25 < my && my < u.y + 199)
            found = i;
    }
    return found;
}

// Edges do not count: a spot at x 10 with width 5 is hit from 11 to 14, and one of width 0 or 1
// never. The ascending order matters to spotClick, which takes the first door in the list.
std::vector<int> spotsUnder(const RoomRec &room, int mx, int my)
{
    std::vector<int> out;
    for (int i = 1; i <= connection::kSpotCount; ++i) {
        const auto r = room.spotRect(i);
        if (r.x < mx && mx < r.x + r.w && r.y < my && my < r.y + r.h)
            out.push_back(i);
    }
    return out;
}

// Only works out the effect of a spot; spotClick carries it out. A newState of 0 or more is set on
// the target spot in this client, and a non-empty tag is sent as a line, so a kind can do either
// or both.
KindAction kindAction(const RoomRec &room, int spot, bool roomLocked, const std::function<int(int)> &randomBelow)
{
    KindAction a;
    const int kind = room.spotByte(spot, SpotByte::Kind);
    const int t = room.spotByte(spot, SpotByte::Target);
    const int value = room.spotByte(spot, SpotByte::TargetValue);
    const bool validTarget = RoomRec::validSpot(t);
    const int s = validTarget ? room.spotByte(t, SpotByte::State) : 0;
    auto random1 = [&] {
        // A target value of 6 gives 1 to 6. A value of 0 is raised to a bound of 1, so the result
        // is 1, as it is without a random source. The clamp holds even a source that strays
        // outside its bound.
        const int bound = value > 0 ? value : 1;
        return 1 + (randomBelow ? std::clamp(randomBelow(bound), 0, bound - 1) : 0);
    };
    auto spotState = [&](int state) {
        a.tag = "[SPOT STATE]";
        a.payload = QByteArray::number(t) + ',' + QByteArray::number(state);
    };
    switch (kind) {
    case 3:
        a.tag = roomLocked ? "[UNLOCKROOM]" : "[LOCK ROOM ]";
        return a;
    case 201:
        a.focusJoystick = true;
        return a;
    case 1: case 31: case 32: case 33: case 125: case 202: case 203: case 204: case 231:
        return a; // the Target is a room number, a label or unused: not a spot
    default:
        break;
    }
    if (!validTarget)
        return a;
    a.spot = t;
    switch (kind) {
    case 20: case 120:
        // The toggle knows only states 0 and 1; a target in any other state is neither changed nor
        // sent.
        if (s == 0 || s == 1) {
            a.newState = s == 0 ? 1 : 0;
            if (kind == 120)
                spotState(a.newState);
        }
        break;
    case 21: case 22: case 121: case 122:
        // States are bytes: 255 + 1 wraps to 0 and 0 - 1 to 255, as the wire carries them.
        a.newState = static_cast<std::uint8_t>(kind % 100 == 21 ? s + 1 : s - 1);
        // Kinds 121 and 122 step like 21 and 22 and also send the result: kind 121 on target 7 in
        // state 4 sends "7,5".
        if (kind >= 100)
            spotState(a.newState);
        break;
    case 23:
        a.newState = random1();
        break;
    case 123:
        // newState is left unset, so unlike 120 to 122 this kind sends the random state without
        // setting it here.
        spotState(random1());
        break;
    default:
        a.newState = value;
        break;
    }
    return a;
}

// Puts the user's centre under the pointer, then keeps it in view. With a view 1000 x 600 and
// nameY 80, a click at 500, 300 gives 388, 188. The right limit applies once x reaches the view
// width: 1000 becomes 900. At the bottom, y of 503 or more becomes 502, which leaves room for the
// name.
Point walkTarget(int mx, int my, int viewWidth, int viewHeight, int nameY)
{
    Point p{mx - 112, my - 112};
    p.x = p.x < viewWidth ? std::max(p.x, -25) : viewWidth - 100;
    p.y = p.y < viewHeight - nameY - 17 ? std::max(p.y, -25) : viewHeight - nameY - 18;
    return p;
}

bool dragSpotEdges(RoomRec &room, SpotEditor *editor, int mx, int my)
{
    if (!editor || !editor->isVisible())
        return false;
    const int spot = editor->editedSpot();
    if (!RoomRec::validSpot(spot))
        return false;
    connection::SpotRect r = room.spotRect(spot);
    const int w2 = r.w / 2, h2 = r.h / 2; // taken before any change
    const auto near = [mx, my](int hx, int hy) { return std::abs(mx - hx) <= 3 && std::abs(my - hy) <= 3; };
    const auto i16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    bool moved = false;
    // The left and top handles move the whole spot, since width and height stay; the bottom and
    // right ones resize it. A spot at 100, 100 of 40 x 20 with the pointer at 98, 110 goes to x 98
    // and is still 40 wide. The four tests are not exclusive and see earlier changes, so a very
    // small spot can move and resize in one call.
    if (near(r.x, r.y + h2)) {
        r.x = i16(mx);
        moved = true;
    }
    if (near(r.x + w2, r.y)) {
        r.y = i16(my);
        moved = true;
    }
    if (near(r.x + w2, r.y + r.h)) {
        r.h = i16(std::max(0, my - r.y));
        moved = true;
    }
    if (near(r.x + r.w, r.y + h2)) {
        r.w = i16(std::max(0, mx - r.x));
        moved = true;
    }
    if (moved) {
        room.setSpotRect(spot, r);
        editor->showSpotRect(r.x, r.y, r.w, r.h);
    }
    return moved;
}

// Gives walkTarget the height of the name line. The index is checked before the table is read, and
// 80 is used while this client's own user has no entry.
int myNameY(const connection::RoomUsers &users)
{
    const int me = users.myUserIndex();
    if (me < 0 || me > users.lastUserIndex() || me >= connection::kMaxRoomUsers)
        return 80;
    return users[me].av.props[0].anchor(avatars::Anchor::NameY);
}

std::optional<QRect> labelLinkBox(const RoomRec &room, int label)
{
    if (room.labelByte(label, connection::LabelByte::Visible) == 0 || !room.labelUrlIndex(label))
        return std::nullopt;
    // The composition surface's font is back at 8 points after every label it draws.
    const QFontMetrics metrics(RoomFonts::font(8));
    const QString text = text::fromWire(room.labelText(label));
    return QRect(room.labelX(label), room.labelY(label), metrics.horizontalAdvance(text), metrics.height());
}

MouseInput::MouseInput(connection::ClientContext &ctx, StepSequencer &sequencer, connection::RoomChange &roomChange,
                       RoomActions &actions, RoomControls &controls, connection::RoomView &view)
    : m_ctx(ctx), m_sequencer(sequencer), m_roomChange(roomChange), m_actions(actions), m_controls(controls),
      m_view(view)
{
}

void MouseInput::send(QByteArrayView tag, QByteArrayView payload)
{
    m_ctx.sender.sendLine(tag, payload); // a failing send is ignored
}

void MouseInput::spotClick(const ClickState &c)
{
    RoomRec &room = m_ctx.room;
    connection::RoomUsers &users = m_ctx.users;
    connection::RoomLocalState &local = m_ctx.local;
    const bool connected = m_ctx.session.connected;
    bool noWalk = false;
    bool doorTaken = false;
    const bool scriptReady = m_ctx.session.roomScriptReady;
    // The list is fixed before any script or link runs, so a spot they move neither joins nor
    // leaves this click.
    const std::vector<int> under = spotsUnder(room, c.mx, c.my);
    const QByteArray myName = users.myName;

    // Every spot under the point acts, in spot order.
    for (int i : under) {
        if (scriptReady)
            m_ctx.scripts.runRoomScript(4, QByteArray::number(i), myName, {});
        const KindAction a = kindAction(room, i, local.roomLocked, randomBelow);
        if (a.newState >= 0)
            m_actions.setSpotState(a.spot, a.newState);
        if (!a.tag.isEmpty())
            send(a.tag, a.payload);
        if (a.focusJoystick)
            m_controls.focusKeyCapture();
        const int kind = room.spotByte(i, SpotByte::Kind);
        // Kinds 3 and 201 ignore DontMove here, but in a click without ctrl the link loop below
        // still honours it for them.
        if (kind != 3 && kind != 201 && room.spotByte(i, SpotByte::DontMove))
            noWalk = true;
    }

    if (c.ctrl) {
        // Doors: the first door under the point only.
        m_view.requestRedraw();
        std::optional<int> destination;
        for (int i : under) {
            if (room.spotByte(i, SpotByte::Kind) != 1)
                continue;
            // A link number outside 1..64 names no link.
            const auto link = room.spotUrlIndex(i);
            const QByteArray url = link ? room.url(*link) : QByteArray();
            // A link that begins with "rm:" changes the room by itself, so the Target is not used.
            // Any other link is followed first and the door is taken afterwards.
            if (!(link && url.toLower().startsWith("rm:")))
                destination = room.spotByte(i, SpotByte::Target);
            // Set for an "rm:" door too, so that labels, walking and whispers are skipped although
            // the function does not return early.
            doorTaken = true;
            if (link)
                m_actions.followLink(url);
            break;
        }
        if (destination) {
            takeDoor(m_roomChange, *destination);
            m_view.requestRedraw();
            return;
        }
    } else {
        // The links of every spot that is not a door.
        for (int i : under) {
            const int kind = room.spotByte(i, SpotByte::Kind);
            if (kind == 1)
                continue;
            if (room.spotByte(i, SpotByte::DontMove))
                noWalk = true;
            const auto link = room.spotUrlIndex(i);
            if (link) {
                // Kind 2 puts this user back at the stored walk position, here and on the server,
                // before its link is followed; noWalk then keeps the click from moving the user
                // again.
                if (kind == 2) {
                    if (connected)
                        send("[MOVE TO XY]", QByteArray::number(users.myPosX) + ',' + QByteArray::number(users.myPosY));
                    if (auto *me = users.at(users.myUserIndex())) {
                        me->x = users.myPosX;
                        me->y = users.myPosY;
                    }
                    noWalk = true;
                    m_view.requestRedraw();
                }
                m_actions.followLink(room.url(*link));
            } else {
                // A state above 200 has no entries, so no link.
                const int state = room.spotByte(i, SpotByte::State);
                // The link of the current state is used only when the spot has none of its own.
                const auto stateLink = RoomRec::validState(state) ? room.stateUrlIndex(i, state) : std::nullopt;
                if (stateLink)
                    m_actions.followLink(room.url(*stateLink));
            }
        }
    }

    if (!doorTaken) {
        // Label links.
        for (int l = 1; l <= connection::kRoomTableSize; ++l) {
            const auto box = labelLinkBox(room, l);
            // Left plus width is used because QRect::right() is one pixel less. The edges are
            // excluded, as in spotsUnder.
            if (!box || !(box->left() < c.mx && c.mx < box->left() + box->width() && box->top() < c.my
                          && c.my < box->top() + box->height()))
                continue;
            noWalk = true;
            if (const auto link = room.labelUrlIndex(l))
                m_actions.followLink(room.url(*link));
        }
        // Walking.
        const int target = c.mouseUser ? *c.mouseUser : users.mouseUserIndex;
        // -1 means nobody is under the pointer. Alt walks even onto a user, and for that reason
        // also rules out the whisper toggle below.
        if (target == -1 || c.alt) {
            const Point p = walkTarget(c.mx, c.my, c.viewWidth, c.viewHeight, myNameY(users));
            // Stored even when noWalk or an edge drag keeps the user in place; only the user's
            // entry and the sent line depend on those.
            users.myPosX = p.x;
            users.myPosY = p.y;
            if (!noWalk && !c.spotEdgeDragged) {
                if (auto *me = users.at(users.myUserIndex())) {
                    me->x = p.x;
                    me->y = p.y;
                }
            }
            // After an edge drag the press was an edit, not a walk: nothing is sent.
            if (connected && !noWalk && !c.spotEdgeDragged)
                send("[MOVE TO XY]", QByteArray::number(p.x) + ',' + QByteArray::number(p.y));
            m_view.requestRedraw();
        }
        // The whisper toggle on another user.
        const int me = users.myUserIndex();
        // During the pause the index may have passed to another user, so the name kept at the
        // release must still match.
        const bool sameUser = !c.mouseUser || (target >= 0 && target <= users.lastUserIndex()
                                                 && users[target].name == c.mouseUserName);
        if (target >= 0 && target != me && !c.alt && target <= users.lastUserIndex() && sameUser) {
            toggleWhisper(local.whispers, users[target].name, m_ctx.chat);
            const bool shown = local.whispers.count > 0;
            if (shown)
                m_controls.showWhisperStatus();
            m_controls.showWhisperImage(shown);
        }
    }
    m_view.requestRedraw();
}

void MouseInput::leftButtonReleased(const ClickState &click)
{
    connection::RoomUsers &users = m_ctx.users;
    ClickState kept = click;
    if (!kept.mouseUser) {
        // The target is the user under the pointer now, not whoever is there after the pause.
        kept.mouseUser = users.mouseUserIndex;
        if (users.mouseUserIndex >= 0 && users.mouseUserIndex <= users.lastUserIndex())
            kept.mouseUserName = users[users.mouseUserIndex].name;
    }
    // The click is captured by value, because the step may run after the caller's ClickState is
    // gone.
    auto rest = [this, kept] { spotClick(kept); };
    if (!m_ctx.session.roomScriptReady) {
        m_sequencer.run(std::move(rest));
        return;
    }
    m_sequencer.run({StepSequencer::Step{0, [this, kept, name = users.myName] {
                         m_ctx.scripts.runRoomScript(3, QByteArray::number(kept.mx) + ',' + QByteArray::number(kept.my),
                                                     name, {});
                     }},
                     StepSequencer::Step{200, std::move(rest)}});
}

namespace {

// A room-change line; an unsent one ends the change with its reason in the chat log.
bool plainSend(connection::RoomChange &change, QByteArrayView tag, QByteArrayView payload)
{
    connection::ClientContext &ctx = change.context();
    QString error;
    if (ctx.sender.sendLine(tag, payload, &error))
        return true;
    ctx.chat.addChatLine("Error changing rooms: " + text::toWire(error));
    return false;
}

// On failure finishLeave() is not run and the caller must not send the enter line.
bool leave(connection::RoomChange &change)
{
    QString error;
    if (!change.sendLeft(&error)) {
        change.context().chat.addChatLine("Error changing rooms: " + text::toWire(error));
        return false;
    }
    change.finishLeave();
    return true;
}

} // namespace

// The script flag drops before the leave line goes out, so clicks from then on raise no script
// events until it is set again.
void takeDoor(connection::RoomChange &change, int room)
{
    change.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    change.context().session.roomScriptReady = false;
    if (leave(change))
        plainSend(change, "[ENTER ROOM]", QByteArray::number(room));
}

// Both steps hold references, so the sequencer and the room change must outlive the pause.
void popOutAndBackIn(StepSequencer &sequencer, connection::RoomChange &change)
{
    sequencer.run({StepSequencer::Step{0,
                                       [&change, &sequencer] {
                                           change.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
                                           // Without the cancel, the second step would ask to
                                           // enter although leaving had failed.
                                           if (!leave(change))
                                               sequencer.cancelCurrent();
                                       }},
                   StepSequencer::Step{200, [&change] {
                                           connection::ClientContext &ctx = change.context();
                                           ctx.session.roomScriptReady = false;
                                           // The room number is read when this step runs, not when
                                           // the sequence is queued.
                                           plainSend(change, "[ENTER ROOM]", QByteArray::number(ctx.users.myRoomNumber));
                                       }}});
}

} // namespace qo::room
