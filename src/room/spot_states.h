// SPDX-License-Identifier: GPL-3.0-or-later
// The three ways a spot changes state (a click or link, a line from the server, a linked spot) and
// what a change brings: the state's link, its medium and the next spot of a chain. The three share
// one sequence and differ only in the rows of kSpotStateRules.
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace qo::connection {
struct ClientContext;
class RoomView;
} // namespace qo::connection

namespace qo::room {

class RoomMediaPlayer;
class RoomWindows;
class SpotAnimator;

inline constexpr int kMaxSpotLinkDepth = 64;
inline constexpr int kKindUrlOnServer = 124; // its URL is followed on server and linked changes
inline constexpr int kKindNoChain = 125;     // never follows its immediate link

enum class SpotChange { Local, FromServer, Linked };

struct SpotStateRule {
    bool increaseDepth;      // else the depth is set to 1
    bool urlOnlyForKind124;  // the state's URL is followed only for spots of kind 124
    bool extensionAnyCase;   // ".WAV" matches ".wav"
};

inline constexpr std::array<SpotStateRule, 3> kSpotStateRules{{
    {false, false, false}, // SetSpotState
    {false, true, false},  // SetSpotStateFromServer
    {true, true, true},    // SetLinkedSpotState
}};

// Every link's first stop: server links change server, the rest go to the link dispatcher.
class LinkTarget {
public:
    virtual ~LinkTarget() = default;
    virtual void dispatchUrl(QByteArrayView link) = 0;
};

// What a link a change brings must pass before it is followed: the gate of the script run that
// asked for the change.
class LinkGate {
public:
    virtual ~LinkGate() = default;
    // True: follow the link; false: the gate refused it or dealt with it itself.
    virtual bool admit(QByteArrayView link) = 0;
};

class SpotStates {
public:
    // A state's medium plays while the settings' PlayWavs / PlayMidis box is ticked.
    SpotStates(connection::ClientContext &ctx, connection::RoomView &view, RoomMediaPlayer &player,
               SpotAnimator &animator, LinkTarget &links, const RoomWindows &windows);

    // Spot 1..64 and state 0..200; anything else is ignored.
    void setSpotState(int spot, int state) { change(SpotChange::Local, spot, state); }
    // The same for a script: every link the change and its chain follow passes `gate` first.
    void setSpotState(int spot, int state, LinkGate &gate);
    void setSpotStateFromServer(int spot, int state) { change(SpotChange::FromServer, spot, state); }
    void setLinkedSpotState(int spot, int state) { change(SpotChange::Linked, spot, state); }

    int linkDepth() const { return m_linkDepth; }

private:
    void change(SpotChange kind, int spot, int state);
    void playMedium(int spot, int state, bool anyCase);

    connection::ClientContext &m_ctx;
    connection::RoomView &m_view;
    RoomMediaPlayer &m_player;
    SpotAnimator &m_animator; // SpotTimers
    LinkTarget &m_links;
    const RoomWindows &m_windows;
    int m_linkDepth = 0;
    LinkGate *m_gate = nullptr; // during a script's change only
};

} // namespace qo::room
