// SPDX-License-Identifier: GPL-3.0-or-later
// Spot state changes with their links, media and chains.
#include "room/spot_states.h"

#include "common/app_dir.h"
#include "common/chat_log.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/room_view.h"
#include "connection/session_state.h"
#include "room/media_player.h"
#include "room/room_windows.h"
#include "room/spot_animation.h"

#include <QFileInfo>

#include <utility>

namespace qo::room {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateWord;

SpotStates::SpotStates(connection::ClientContext &ctx, connection::RoomView &view, RoomMediaPlayer &player,
                       SpotAnimator &animator, LinkTarget &links, const RoomWindows &windows)
    : m_ctx(ctx), m_view(view), m_player(player), m_animator(animator), m_links(links), m_windows(windows)
{
}

void SpotStates::setSpotState(int spot, int state, LinkGate &gate)
{
    // Puts the outer gate back on every way out, an exception included. Changes can nest when a
    // followed link sets another spot, and the outer change must then go on with its own gate. The
    // exchange installs the new gate and hands over the old one in one step.
    struct Restore {
        LinkGate *&slot;
        LinkGate *outer;
        ~Restore() { slot = outer; }
    } restore{m_gate, std::exchange(m_gate, &gate)};
    change(SpotChange::Local, spot, state);
}

void SpotStates::change(SpotChange kind, int spot, int state)
{
    // Everything below indexes the record with these two numbers, so both are checked before the
    // depth, the record or the screen is touched.
    if (!RoomRec::validSpot(spot) || !RoomRec::validState(state))
        return;
    RoomRec *room = &m_ctx.room;
    const SpotStateRule &rule = kSpotStateRules[static_cast<std::size_t>(kind)];
    // A local or server change starts a chain at depth 1 and each linked change adds one. A state
    // linked to itself therefore makes 64 changes in all: the one at depth 64 still takes effect
    // but follows no further link.
    m_linkDepth = rule.increaseDepth ? m_linkDepth + 1 : 1;
    m_view.requestRedraw();

    // Read once before the link is dispatched, so the link and chain decisions below use the same
    // kind whatever the link does.
    const int spotKind = room->spotByte(spot, SpotByte::Kind);
    if (!m_windows.roomEditorShowing() && (!rule.urlOnlyForKind124 || spotKind == kKindUrlOnServer)) {
        if (const auto u = room->stateUrlIndex(spot, state)) {
            const QByteArray link = room->url(*u);
            // Without a gate the change did not come through a script's overload, and its link is
            // followed directly.
            if (!m_gate || m_gate->admit(link))
                m_links.dispatchUrl(link);
        }
    }
    room->setSpotByte(spot, SpotByte::State, static_cast<std::uint8_t>(state));
    playMedium(spot, state, rule.extensionAnyCase);
    // Also restarts a timer that had stopped at -1, so the new state's delay counts from its
    // beginning.
    m_animator.setTimer(spot, 0);

    // A link from a state to itself stops at the depth limit.
    if (spotKind != kKindNoChain && room->stateWord(spot, state, StateWord::Delay) == 0 && state != 0
        && m_linkDepth < kMaxSpotLinkDepth) {
        // Only a delay of 0 chains at once; for timed spots SpotAnimator::timed() follows the same
        // target after the delay. The spot is the word's low byte. A value above 200 ends the
        // chain here, whereas the timed switch clamps it to 200.
        const int next = room->stateWord(spot, state, StateWord::Target) & 0xFF;
        const int value = room->stateByte(spot, state, StateByte::Value);
        if (RoomRec::validSpot(next) && RoomRec::validState(value))
            setLinkedSpotState(next, value);
    }
}

void SpotStates::playMedium(int spot, int state, bool anyCase)
{
    const auto m = m_ctx.room.stateMediaIndex(spot, state);
    if (!m)
        return;
    const QByteArray name = m_ctx.room.mediaName(*m);
    // Names shorter than four characters give an empty extension and play nothing. "A.WAV" plays
    // on a linked change only, because the other two kinds compare the case exactly.
    const QByteArray ext = name.size() >= 4 ? name.last(4) : QByteArray();
    const QByteArray cmp = anyCase ? ext.toLower() : ext;
    const bool wav = cmp == ".wav", mid = cmp == ".mid";
    if (!wav && !mid)
        return;
    // The name comes from the room record, so the path is built only through pathInFolder(); a
    // name it gives no path for is reported and not played.
    const auto path = paths::pathInFolder(connection::mediaFolderPath(m_ctx.session.serverName), QByteArrayView(name));
    if (!path) {
        m_ctx.chat.addChatLine("Refused media file name: " + name);
        return;
    }
    // Tested before the settings, so a missing file is reported even when its kind of sound is
    // switched off.
    if (!QFileInfo(*path).isFile()) {
        m_ctx.chat.addChatLine("Spot Media " + text::toWire(*path) + " not found");
        return;
    }
    if (!m_ctx.settings.checked(wav ? Setting::PlayWavs : Setting::PlayMidis))
        return;
    if (wav)
        m_player.playWav(*path);
    else
        m_player.playMidi(*path);
}

} // namespace qo::room
