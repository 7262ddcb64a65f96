// SPDX-License-Identifier: GPL-3.0-or-later
// The settings one frame of the room view runs with, read from the live store as the frame starts.
#pragma once

#include "common/settings_store.h"
#include "room/balloon_renderer.h"

namespace qo::room {

struct FrameSettings {
    int frameDivisor = 1;  // "ANIM MULTIPLIER", 1..5
    int talkInterval = 50; // "TALK INTERVAL", balloon time in percent, 10..150
    bool allowAnimation = true;
    bool showNames = true;
    bool showUsersSendingAvs = true;
    bool showWhispers = true;
    bool showUsersByeByeing = true;
    bool suppressAnimation = false; // "Room Anims Off"
    BalloonSettings balloons;
};

// The frame's settings of now: the media page's interval labels (their fallbacks when not a
// number) and the general page's display boxes.
FrameSettings frameSettingsOf(const SettingsStore &store);

} // namespace qo::room
