// SPDX-License-Identifier: GPL-3.0-or-later
// The host behind the dispatcher: a received "[SEND DATA ]" fires room event 7, whose run reads
// the sender and payload of its own line.
#include "host_fixture.h"

#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/field_length.h"
#include "connection/line_dispatcher.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "connection/room_reset.h"
#include "connection/tick_requests.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_presence.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"

using namespace qo;
using qo::test::HostFixture;

namespace {

// Builds a server line and sends it the whole way through: the dispatcher finds the handler by the
// tag, the host runs the room script, and the script's reply ends in the recording sender. The
// real dispatcher and script host are used, with fakes only around them.
QByteArray framed(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload)
{
    // The length character tells where the sender's name ends, so a name may hold any text, even a
    // bracket.
    return "[SERVER]" + QByteArray(1, connection::fieldLengthChar(int(sender.size()))) + sender + tag + payload;
}

} // namespace

using DispatchWiring = HostFixture;

TEST_F(DispatchWiring, ScriptDataReachesTheRoomScript)
{
    connection::RoomLocalState local;
    SettingsStore settings;
    test::ManualTimers timers;
    test::RecordingRoomMedia media;
    test::RecordingRoomView view;
    connection::TickRequests tickRequests;
    // Each object is passed to those built after it, so this order also keeps it alive until they
    // are gone.
    connection::ClientContext ctx{session, users, local, currentRoom, sender, chat, *host, settings, timers, tickRequests};
    connection::LineDispatcher dispatcher(ctx);
    connection::RoomChange change(ctx, media, view);
    test::PresenceFakes fakes(sender);
    connection::PresenceTags tags(ctx, view, media, change, fakes.own, fakes.staff, fakes.speech, fakes.capture,
                                  fakes.services, fakes.prompts);
    // The handlers must be in place before the line is processed.
    tags.install(dispatcher);

    ASSERT_TRUE(loadRoomScript("begin if GetRoomEvent = REScriptData then SendData('got ' + WhatTheySaid + ' from ' + WhoSpoke); end."));
    // The test raises the ready flag itself, once the script has loaded.
    session.roomScriptReady = true;
    dispatcher.processServerLine(framed("Zed", "[SEND DATA ]", "ping"));
    // Wait for the script to finish before reading what it sent.
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]got ping from Zed"});
}
