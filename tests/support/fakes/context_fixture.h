// SPDX-License-Identifier: GPL-3.0-or-later
// One client context for headless tests: the real state objects and settings with recording fakes
// of the writer, the chat log, the script host, the timers, the room view and the room media.
#pragma once

#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_scripts.h"
#include "support/fakes/recording_sender.h"

namespace qo::test {

struct ContextFixture {
    connection::SessionState session;
    connection::RoomUsers users;
    connection::RoomLocalState local;
    connection::RoomRec room;
    RecordingSender sender;
    RecordingChatLog chat;
    RecordingScripts scripts;
    SettingsStore settings;
    ManualTimers timers;
    connection::TickRequests tick;
    RecordingRoomView view;
    RecordingRoomMedia media;
    connection::ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, timers, tick};
};

} // namespace qo::test
