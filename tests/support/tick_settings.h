// SPDX-License-Identifier: GPL-3.0-or-later
// Settings for a bare main tick: every box it acts on off but automatic timing, and no arrival
// macro, so a test's tick does only what the test turns on.
#pragma once

#include "common/settings_store.h"

namespace qo::test {

inline void quietTickSettings(SettingsStore &settings)
{
    for (const Setting s : {Setting::RunInDebugMode, Setting::WhisperModeInTextBox, Setting::AutoReconnect,
                            Setting::PopInEffect, Setting::TimeStampLog, Setting::CheckForUpdates,
                            Setting::EnableWebSpots, Setting::MonitorWinamp, Setting::TimerDebugMode})
        settings.setChecked(s, false);
    settings.setChecked(Setting::AutoSynch, true);
    settings.setText(Setting::ArrivalAVMacro, {});
}

// A store made quiet at construction, for fixtures that hold one.
struct QuietTickSettings : SettingsStore {
    QuietTickSettings() { quietTickSettings(*this); }
};

} // namespace qo::test
