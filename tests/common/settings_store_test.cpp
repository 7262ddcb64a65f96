// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store over the settings list: names from outside, ranges and change signals.
#include "common/settings_store.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qo;

TEST(SettingsStore, NamesFromOutsideFindTheirSetting)
{
    for (const SettingDef &d : settingTable()) {
        EXPECT_EQ(settingNamed(d.name), d.id) << d.name;
        EXPECT_EQ(&settingDef(d.id), &d) << d.name;
    }
    EXPECT_EQ(settingNamed("SetupEnableProfileCheckBox"), Setting::SetupEnableProfileCheckBox);
    EXPECT_EQ(settingNamed("Form1.Left"), Setting::Form1Left);
    // Names are exact: no other case, no identifier spelling of a dotted name, nothing unknown.
    for (const char *unknown : {"setupenableprofilecheckbox", "Form1Left", "NoSuchBox", ""})
        EXPECT_EQ(settingNamed(unknown), std::nullopt) << unknown;
}

TEST(SettingsStore, ChangesAreSignalledByIdentifierAndSlidersClamp)
{
    SettingsStore store;
    std::vector<Setting> changed;
    QObject::connect(&store, &SettingsStore::changed, [&changed](Setting s) { changed.push_back(s); });
    EXPECT_FALSE(store.checked(Setting::SetupEnableProfileCheckBox));
    store.setChecked(Setting::SetupEnableProfileCheckBox, true);
    store.setChecked(Setting::SetupEnableProfileCheckBox, true); // no change, no signal
    store.setNumber(Setting::GaugeBar1, 5000);
    store.setNumber(Setting::Form1Left, -5000); // a plain number keeps any value
    EXPECT_EQ(changed,
              (std::vector<Setting>{Setting::SetupEnableProfileCheckBox, Setting::GaugeBar1, Setting::Form1Left}));
    EXPECT_EQ(store.number(Setting::GaugeBar1), 750);
    EXPECT_EQ(store.number(Setting::Form1Left), -5000);

    changed.clear();
    store.setText(Setting::KissPhrase, "Smooch");
    store.resetToDefaults();
    EXPECT_EQ(store.text(Setting::KissPhrase), "Kiss!");
    EXPECT_FALSE(store.checked(Setting::SetupEnableProfileCheckBox));
    EXPECT_EQ(store.number(Setting::GaugeBar1), 100);
    EXPECT_EQ(changed.size(), 5u); // KissPhrase, then the four settings put back
}
