// SPDX-License-Identifier: GPL-3.0-or-later
// What a hand-built connection core reports to in a headless test: recording script host, room
// view and media, sign-on windows and services, scripted prompts, no prop uploads, and the real
// event-loop timers (the core talks to a real server on loopback).
#pragma once

#include "common/timers.h"
#include "connection/prop_uploader.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_scripts.h"
#include "support/fakes/recording_sign_on.h"
#include "support/fakes/scripted_prompts.h"

namespace qo::test {

class NoPropUploads : public connection::PropUploader {
public:
    void uploadProp(const QByteArray &) override {}
    void writeRequestedProp(const QByteArray &) override {}
};

struct CoreFakes {
    RecordingScripts scripts;
    EventLoopTimers timers;
    ScriptedPrompts prompts;
    RecordingRoomView view;
    RecordingRoomMedia media;
    RecordingSignOn signOn;
    NoPropUploads props;
};

} // namespace qo::test
