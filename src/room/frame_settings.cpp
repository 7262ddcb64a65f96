// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's settings from the live store.
#include "room/frame_settings.h"

#include <algorithm>

namespace qo::room {

namespace {

// A label that holds decimal text: its number clamped into [lo, hi], or `fallback`.
int labelNumber(const SettingsStore &store, Setting label, int fallback, int lo, int hi)
{
    bool ok = false;
    const int v = store.text(label).trimmed().toInt(&ok);
    return ok ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

FrameSettings frameSettingsOf(const SettingsStore &store)
{
    FrameSettings f;
    f.frameDivisor = labelNumber(store, Setting::AnimMultiplier, 1, 1, 5);
    f.talkInterval = labelNumber(store, Setting::TalkInterval, 50, 10, 150);
    f.allowAnimation = store.checked(Setting::AllowAnimation);
    f.showNames = store.checked(Setting::shownames);
    f.showUsersSendingAvs = store.checked(Setting::ShowUsersSendingAvs);
    f.showWhispers = store.checked(Setting::ShowWhispers);
    f.showUsersByeByeing = store.checked(Setting::ShowUsersByeByeing);
    f.suppressAnimation = store.checked(Setting::SuppressAnimation);
    f.balloons.displayTalkBalloons = store.checked(Setting::DisplayTalkBallons);
    f.balloons.largeBalloons = store.checked(Setting::LargeBalloons);
    return f;
}

} // namespace qo::room
