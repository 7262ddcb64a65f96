// SPDX-License-Identifier: GPL-3.0-or-later
// The three ways a spot changes state (a click or link, a line from the server, a linked spot) and
// what a change brings: the state's link, its medium and the next spot of a chain. The three share
// one sequence and differ only in the rows of kSpotStateRules.
#pragma once

#include "common/chat_log.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace qo::room {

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

struct SpotStateHooks {
    ChatLog *chat = nullptr;
    connection::RoomRec *room = nullptr;
    connection::RoomMediaState *media = nullptr;
    std::function<QString()> mediaFolder;              // AppDir/Media/<MediaFolderName(ServerName)>
    std::function<bool()> roomEditorShowing;
    std::function<void(const QByteArray &link)> dispatchUrl;
    std::function<void(const QString &path)> playWav;
    std::function<void(const QString &path)> playMidi;
    std::function<void()> requestRedraw;
};

class SpotStates {
public:
    explicit SpotStates(SpotStateHooks hooks) : m_hooks(std::move(hooks)) {}
    SpotStateHooks &hooks() { return m_hooks; }

    // Spot 1..64 and state 0..200; anything else is ignored.
    void setSpotState(int spot, int state) { change(SpotChange::Local, spot, state); }
    void setSpotStateFromServer(int spot, int state) { change(SpotChange::FromServer, spot, state); }
    void setLinkedSpotState(int spot, int state) { change(SpotChange::Linked, spot, state); }

    int linkDepth() const { return m_linkDepth; }
    // SpotTimers 1..64: ticks since the spot's state began (the tick advances them).
    int &spotTimer(int spot) { return m_spotTimers[static_cast<std::size_t>(std::clamp(spot, 0, 64))]; }

private:
    void change(SpotChange kind, int spot, int state);
    void playMedium(int spot, int state, bool anyCase);
    void chat(QByteArrayView text);

    SpotStateHooks m_hooks;
    int m_linkDepth = 0;
    std::array<int, 65> m_spotTimers{};
};

} // namespace qo::room
