// SPDX-License-Identifier: GPL-3.0-or-later
// The live settings: one table-driven model of every settings control and of the other windows'
// stored values, generated from common/settings_list.h. The settings window binds its widgets to
// it both ways; the settings file reads and writes it; every subsystem reads it by identifier.
// There is no second copy.
#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qo {

// One identifier per row of the settings list, in its order.
enum class Setting : std::uint16_t {
#define QO_SETTING(id, def, rule) id,
#include "common/settings_list.h"
#undef QO_SETTING
};

inline constexpr std::size_t kSettingCount = 0
#define QO_SETTING(id, def, rule) +1
#include "common/settings_list.h"
#undef QO_SETTING
    ;

enum class SettingKind : std::uint8_t {
    Check,  // check box (or a speed button's down state): on / off
    Edit,   // edit: text (numbers are decimal text)
    Slider, // integer position inside [min, max]
    Label,  // displayed text
    Number, // integer state kept beside the controls (window positions, bookmarks, indexes)
};

// Pages are where the settings window puts a control; "" means not on the settings window.
struct SettingDef {
    Setting id{};
    const char *name = nullptr; // control name (object name of its widget)
    SettingKind kind = SettingKind::Check;
    int number = 0;             // Check: 0/1; Slider/Number: position
    const char *text = "";      // Edit/Label: default text
    int min = 0;                // Slider range
    int max = 0;
    const char *caption = "";   // check box caption
    const char *page = "";      // settings window page, or "" for other windows' values
    bool isHidden = false;

    constexpr SettingDef hidden() const
    {
        SettingDef d = *this;
        d.isHidden = true;
        return d;
    }
    constexpr SettingDef named(const char *controlName) const
    {
        SettingDef d = *this;
        d.name = controlName;
        return d;
    }
};

// Every setting with its default, row i being Setting(i).
std::span<const SettingDef> settingTable();
const SettingDef &settingDef(Setting setting);

// The setting whose control name is `name` (case-sensitive), for names that come from outside:
// widgets bound by object name, script and file names. Nothing for a name not in the list.
std::optional<Setting> settingNamed(QByteArrayView name);

// The n-th (1-based) of a numbered run that the list keeps together: TaskBar1..8, PropBookmark1..36.
constexpr Setting numberedSetting(Setting first, int n)
{
    return static_cast<Setting>(static_cast<int>(first) + n - 1);
}
static_assert(numberedSetting(Setting::TaskBar1, 8) == Setting::TaskBar8);
static_assert(numberedSetting(Setting::PropBookmark1, 36) == Setting::PropBookmark36);

class SettingsStore : public QObject {
    Q_OBJECT
public:
    explicit SettingsStore(QObject *parent = nullptr);

    const SettingDef &def(Setting setting) const { return settingDef(setting); }

    bool checked(Setting setting) const { return value(setting).on; }
    void setChecked(Setting setting, bool on);
    int number(Setting setting) const { return value(setting).number; } // Slider and Number kinds
    void setNumber(Setting setting, int number);                          // sliders clamp into their range
    QByteArray text(Setting setting) const { return value(setting).text; } // Edit and Label kinds
    void setText(Setting setting, const QByteArray &text);

    // Every value back to its table default.
    void resetToDefaults();

signals:
    // A value changed (by any writer). Widgets re-read it under a signal blocker.
    void changed(qo::Setting setting);

private:
    struct Value {
        bool on = false;
        int number = 0;
        QByteArray text;
    };
    const Value &value(Setting setting) const { return m_values[static_cast<std::size_t>(setting)]; }
    Value &value(Setting setting) { return m_values[static_cast<std::size_t>(setting)]; }

    std::array<Value, kSettingCount> m_values;
};

} // namespace qo
