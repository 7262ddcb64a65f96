// SPDX-License-Identifier: GPL-3.0-or-later
// The presence family on a hand-wired connection core, for end-to-end tests that build their own
// client instead of the running one: the user table's rows and every presence, talk and AV-state
// tag over the core's session, writer and dispatcher, with real timers and recording fakes for the
// windows, media, my AV, the voice and the dialogs.
#pragma once

#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/tick_requests.h"
#include "support/fakes/recording_presence.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_scripts.h"

#include <QString>

namespace qo::test {

class HeadlessPresence {
public:
    HeadlessPresence(connection::SessionState &session, connection::RoomUsers &users, connection::RoomLocalState &local,
                     connection::RoomRec &room, LineSender &sender, ChatLog &chat,
                     connection::LineDispatcher &dispatcher, const QString &cacheFolder)
        : ctx{session, users, local, room, sender, chat, scripts, settings, timers, tick}, fakes(sender),
          m_change(ctx, media, view),
          m_tags(ctx, view, media, m_change, fakes.own, fakes.staff, fakes.speech, fakes.capture, fakes.services,
                 fakes.prompts, connection::PresenceFolders{{}, cacheFolder, {}})
    {
        m_tags.install(dispatcher);
    }

    RecordingScripts scripts;
    SettingsStore settings;
    EventLoopTimers timers;
    connection::TickRequests tick;
    RecordingRoomView view;
    RecordingRoomMedia media;
    connection::ClientContext ctx;
    PresenceFakes fakes;

private:
    connection::RoomChange m_change;
    connection::PresenceTags m_tags;
};

} // namespace qo::test
