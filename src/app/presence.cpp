// SPDX-License-Identifier: GPL-3.0-or-later
// Presence in the running client: arrivals and leaves, my room changes ordered by the server,
// talk, whispers and pages with their speech, and every change of a user's AV and display state.
// The tags work on the shared context; the room view, the room media, the room change and my own
// AV are the shared controls; the voice, the script editor's capture, server links, my saved name,
// new prop IDs and my staff powers are the presence control's.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/own_avatar_control.h"
#include "app/presence_control.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "platform/lazy_speech_engine.h"
#include "shell/client_core.h"

namespace qo::app {

void installPresence(ClientParts &p)
{
    p.voice = std::make_unique<platform::LazySpeechEngine>(p.chatLog);
    p.speech = std::make_unique<platform::SpeechQueue>(*p.voice);
    p.presenceControl = std::make_unique<PresenceControl>(p);
    PresenceControl &control = *p.presenceControl;
    p.presence = std::make_unique<connection::PresenceTags>(*p.context, *p.roomView, *p.roomMedia, *p.roomChange,
                                                            *p.ownAvatar, control, control, control, control,
                                                            p.prompts());
    p.presence->install(p.core->dispatcher());
}

} // namespace qo::app
