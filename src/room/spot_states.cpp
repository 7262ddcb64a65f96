// SPDX-License-Identifier: GPL-3.0-or-later
// Spot state changes with their links, media and chains.
#include "room/spot_states.h"

#include "common/app_dir.h"
#include "common/text_codec.h"

#include <QFileInfo>

namespace qo::room {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateWord;

void SpotStates::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

void SpotStates::change(SpotChange kind, int spot, int state)
{
    RoomRec *room = m_hooks.room;
    if (!room || !RoomRec::validSpot(spot) || !RoomRec::validState(state))
        return;
    const SpotStateRule &rule = kSpotStateRules[static_cast<std::size_t>(kind)];
    m_linkDepth = rule.increaseDepth ? m_linkDepth + 1 : 1;
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();

    const int spotKind = room->spotByte(spot, SpotByte::Kind);
    const bool editor = m_hooks.roomEditorShowing && m_hooks.roomEditorShowing();
    if (!editor && (!rule.urlOnlyForKind124 || spotKind == kKindUrlOnServer)) {
        if (const auto u = room->stateUrlIndex(spot, state); u && m_hooks.dispatchUrl)
            m_hooks.dispatchUrl(room->url(*u));
    }
    room->setSpotByte(spot, SpotByte::State, static_cast<std::uint8_t>(state));
    playMedium(spot, state, rule.extensionAnyCase);
    spotTimer(spot) = 0;

    // A link from a state to itself stops at the depth limit.
    if (spotKind != kKindNoChain && room->stateWord(spot, state, StateWord::Delay) == 0 && state != 0
        && m_linkDepth < kMaxSpotLinkDepth) {
        const int next = room->stateWord(spot, state, StateWord::Target) & 0xFF;
        const int value = room->stateByte(spot, state, StateByte::Value);
        if (RoomRec::validSpot(next) && RoomRec::validState(value))
            setLinkedSpotState(next, value);
    }
}

void SpotStates::playMedium(int spot, int state, bool anyCase)
{
    const auto m = m_hooks.room->stateMediaIndex(spot, state);
    if (!m)
        return;
    const QByteArray name = m_hooks.room->mediaName(*m);
    const QByteArray ext = name.size() >= 4 ? name.last(4) : QByteArray();
    const QByteArray cmp = anyCase ? ext.toLower() : ext;
    const bool wav = cmp == ".wav", mid = cmp == ".mid";
    if (!wav && !mid)
        return;
    const QString folder = m_hooks.mediaFolder ? m_hooks.mediaFolder() : QString();
    const auto path = paths::pathInFolder(folder, QByteArrayView(name));
    if (!path) {
        chat("Refused media file name: " + name);
        return;
    }
    if (!QFileInfo(*path).isFile()) {
        chat("Spot Media " + text::toWire(*path) + " not found");
        return;
    }
    if (wav) {
        if (m_hooks.playWav)
            m_hooks.playWav(*path);
        if (m_hooks.media)
            m_hooks.media->lastWavFile = *path;
    } else {
        if (m_hooks.playMidi)
            m_hooks.playMidi(*path);
        if (m_hooks.media)
            m_hooks.media->currentMidiFile = *path;
    }
}

} // namespace qo::room
