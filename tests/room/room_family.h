// SPDX-License-Identifier: GPL-3.0-or-later
// The room family headless, built the way the composition root builds it: the context's state
// with recording fakes of the writer, chat log, scripts, room view and room media, and the real
// media player, web spots, spot states, link dispatcher, room load and download completion over
// recording windows, sound output, web controls and media requests, in a fresh AppDir. Spot
// animation and spot links reach the real spot states and link dispatcher.
#pragma once

#include "connection/room_change.h"
#include "connection/room_def_tags.h"
#include "room/download_completion.h"
#include "room/frame_composer.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/room_history.h"
#include "room/room_loader.h"
#include "room/spot_states.h"
#include "room/web_spots.h"

#include "fake_resolver.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_frame_host.h"
#include "support/fakes/recording_media.h"
#include "support/fakes/recording_media_requests.h"
#include "support/fakes/recording_room_windows.h"
#include "support/fakes/recording_spot_target.h"
#include "support/fakes/recording_web_view.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

namespace qo::room::test {

struct RoomFamily : qo::test::ContextFixture {
    // The frame's spot animation and spot links, as the client routes them.
    struct Routing : SpotAnimationTarget, LinkTarget {
        explicit Routing(RoomFamily &family) : f(family) {}
        void setSpotState(int spot, int state) override { f.spots.setSpotState(spot, state); }
        void requestRedraw() override { f.view.requestRedraw(); }
        void refreshWebSpot(int n) override { f.webSpots.refresh(n); }
        DirectoryRow directoryRow(int) override { return {}; }
        void dispatchUrl(QByteArrayView link) override
        {
            followed.append(link.toByteArray());
            f.links.dispatchUrl(link);
        }
        RoomFamily &f;
        QByteArrayList followed;
    };

    qo::test::TempAppDir dir;
    qo::test::ScriptedPrompts prompts;
    qo::test::RecordingMedia output;
    qo::test::RecordingRoomWindows windows;
    qo::test::RecordingWebView webView;
    qo::test::FakeResolver resolver;
    WebAddressCheck check{resolver};
    qo::test::RecordingMediaRequests requests;
    Routing routing{*this};
    connection::RoomMediaState mediaState;
    RoomPictures pictures;
    RoomHistory history;
    qo::test::RecordingFrameHost frameHost;
    qo::test::TestRoomEditor editor;
    FrameComposer frame{users, room, local, timers, chat, frameHost, editor, routing};
    RoomMediaPlayer player{ctx, mediaState, output, windows};
    WebSpots webSpots{ctx, webView, check, windows};
    SpotStates spots{ctx, view, player, frame.animator(), routing, windows};
    connection::RoomChange change{ctx, media, view};
    LinkDispatcher links{change, spots, webSpots, prompts, windows};
    RoomLoader loader{ctx, player, requests, pictures, frame, history, webSpots, prompts, windows};
    DownloadCompletion completion{ctx, player, pictures, frame, windows};

    explicit RoomFamily(QByteArray serverName = "Srv")
    {
        session.serverName = std::move(serverName);
        session.myName = "Me";
    }
    // A file of the server's media folder.
    void writeMedia(const QString &name, const QByteArray &bytes) const
    {
        dir.write("Media/" + QString::fromLatin1(connection::mediaFolderName(session.serverName)) + "/" + name, bytes);
    }
    QString mediaFile(const QString &name) const
    {
        return connection::mediaFolderPath(session.serverName) + "/" + name;
    }
};

} // namespace qo::room::test
