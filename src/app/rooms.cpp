// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms in the running client: the room definition and room-state tags, spot states, the room's
// sounds, movie and chimes, web spots, room links, and the script library's room view over them.
// The room load and its downloads are made by downloads.cpp.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/room_services_control.h"
#include "app/room_web_views.h"
#include "app/room_windows_control.h"
#include "app/rooms.h"
#include "app/script_client_view.h"
#include "app/script_room_media.h"
#include "app/script_room_view.h"
#include "app/own_avatar_control.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "connection/client_context.h"
#include "connection/room_change.h"
#include "room/http_downloads.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/web_spots.h"
#include "scripting/host_services.h"
#include "shell/client_core.h"

#include <QApplication>

namespace qo::app {

void requestRoomMedia(ClientParts &p, const QByteArray &file)
{
    p.downloads->requestMedia(file);
}

void showRoomPictures(ClientParts &p)
{
    p.pictures.showIn(p.frame);
}

void playChime(ClientParts &p, const QByteArray &file)
{
    p.player->playChime(file);
}

int myNameY(const ClientParts &p)
{
    const connection::RoomUsers &users = p.users;
    const int me = users.myUserIndex();
    if (me < 0 || me > users.lastUserIndex() || me >= connection::kMaxRoomUsers)
        return 80;
    return users[me].av.props[0].anchor(avatars::Anchor::NameY);
}

namespace {

// A sequence's steps hold only while the connection and the room they were queued in last.
class ClientGenerations final : public room::GenerationSource {
public:
    explicit ClientGenerations(const ClientParts &p) : m_parts(p) {}
    room::Generations current() const override
    {
        return {m_parts.core->session().connectGeneration, m_parts.roomGeneration};
    }

private:
    const ClientParts &m_parts;
};

} // namespace

void installRooms(ClientParts &p)
{
    connection::ClientContext &ctx = *p.context;
    RoomWindowsControl &windows = *p.roomWindows;
    p.desktopOutput.beep = [] { QApplication::beep(); };
    p.player = std::make_unique<room::RoomMediaPlayer>(ctx, p.media, p.output, windows);
    p.webViews = std::make_unique<RoomWebViews>(p.webCheck, p.chatLog); // the browsers, made on first use
    p.webSpots = std::make_unique<room::WebSpots>(ctx, *p.webViews, p.webCheck, windows);
    p.spots = std::make_unique<room::SpotStates>(ctx, *p.roomView, *p.player, p.frame.animator(), *p.roomServices,
                                                 windows);
    p.roomLinks = std::make_unique<room::LinkDispatcher>(*p.roomChange, *p.spots, *p.webSpots, p.prompts(), windows);
    p.roomDefs = std::make_unique<connection::RoomDefTags>(ctx, p.media, *p.roomMedia, *p.roomView, p.prompts(),
                                                           *p.transferDisplay, *p.roomServices);
    p.roomDefs->install(p.core->dispatcher());
    p.generations = std::make_unique<ClientGenerations>(p);
    p.steps = std::make_unique<room::StepSequencer>(*p.generations);
    // The script library's room view; the host's routines call it on the main thread.
    p.scriptView = std::make_unique<ScriptRoomView>(*p.spots, *p.roomLinks, p.output, *p.webSpots, p.frame, p.pointer,
                                                    *p.ownAvatar, p.local, p.chatLog);
    p.scriptServices->room = p.scriptView.get();
    p.scriptMedia = std::make_unique<ScriptRoomMedia>(p);
    p.scriptServices->media = p.scriptMedia.get();
    p.scriptClientView = std::make_unique<ScriptClientView>(p);
    p.scriptServices->client = p.scriptClientView.get();
}

} // namespace qo::app
