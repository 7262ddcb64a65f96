// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table generated from the settings list, and the live store over it.
#include "common/settings_store.h"

#include "common/settings_defaults.h"

#include <QHash>

#include <algorithm>

namespace qo {

namespace {

using K = SettingKind;

// The builders leave the id zero and the name null. row() fills both, and takes the null name as
// the sign that .named() was not used.
constexpr SettingDef check(bool on, const char *caption, const char *page)
{
    return SettingDef{{}, nullptr, K::Check, on ? 1 : 0, "", 0, 0, caption, page, false};
}
constexpr SettingDef edit(const char *text, const char *page)
{
    return SettingDef{{}, nullptr, K::Edit, 0, text, 0, 0, "", page, false};
}
constexpr SettingDef label(const char *text, const char *page)
{
    return SettingDef{{}, nullptr, K::Label, 0, text, 0, 0, "", page, false};
}
constexpr SettingDef slider(int position, int min, int max, const char *page)
{
    return SettingDef{{}, nullptr, K::Slider, position, "", min, max, "", page, false};
}
// Values of other windows: on no page, never shown.
constexpr SettingDef number(int value)
{
    return SettingDef{{}, nullptr, K::Number, value, "", 0, 0, "", "", true};
}

// The row's identifier, and its control name unless .named() gave one.
constexpr SettingDef row(SettingDef def, Setting id, const char *idName)
{
    def.id = id;
    if (!def.name)
        def.name = idName;
    return def;
}

// The list is expanded in the same order as the Setting enum, so row i holds Setting(i).
// settingDef() relies on this to index without a search.
constexpr std::array<SettingDef, kSettingCount> kTable = {
#define QO_SETTING(id, def, rule) row(def, Setting::id, #id),
#include "common/settings_list.h"
#undef QO_SETTING
};

// The constructor and resetToDefaults() copy defaults without clamping, as setNumber() would, so a
// slider default outside its range has to stop the build here.
constexpr bool sliderDefaultsInRange()
{
    for (const SettingDef &d : kTable)
        if (d.kind == K::Slider && (d.number < d.min || d.number > d.max))
            return false;
    return true;
}
static_assert(sliderDefaultsInRange());

// Stops at the first difference or at the end of a. The texts are equal only if both then stand on
// the terminator: "ab" against "abc" stops at 0 and 'c', which gives false.
constexpr bool sameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// settingNamed() needs every control name once.
constexpr bool namesUnique()
{
    for (std::size_t i = 0; i < kTable.size(); ++i)
        for (std::size_t j = i + 1; j < kTable.size(); ++j)
            if (sameText(kTable[i].name, kTable[j].name))
                return false;
    return true;
}
static_assert(namesUnique());

QByteArray defaultText(const SettingDef &d)
{
    return QByteArray(d.text ? d.text : "");
}

} // namespace

std::span<const SettingDef> settingTable()
{
    return kTable;
}

// There is no bounds check: the value must be one of the enum's rows, which matters for results of
// numberedSetting().
const SettingDef &settingDef(Setting setting)
{
    return kTable[static_cast<std::size_t>(setting)];
}

std::optional<Setting> settingNamed(QByteArrayView name)
{
    // Built on the first call and only read afterwards.
    static const QHash<QByteArray, Setting> byName = [] {
        QHash<QByteArray, Setting> h;
        for (const SettingDef &d : kTable)
            h.insert(QByteArray(d.name), d.id);
        return h;
    }();
    const auto it = byName.constFind(name.toByteArray());
    if (it == byName.cend())
        return std::nullopt;
    return *it;
}

SettingsStore::SettingsStore(QObject *parent) : QObject(parent)
{
    // The one default number fills both on and number, whatever the kind: a check box with default
    // 1 starts as on = true, number = 1.
    for (const SettingDef &d : kTable)
        m_values[static_cast<std::size_t>(d.id)] = Value{d.number != 0, d.number, defaultText(d)};
}

void SettingsStore::setChecked(Setting setting, bool on)
{
    Value &v = value(setting);
    // Returning on an equal value ends the echo of two-way binding, where a widget writes back
    // what it has just been given.
    if (v.on == on)
        return;
    v.on = on;
    emit changed(setting);
}

void SettingsStore::setNumber(Setting setting, int number)
{
    const SettingDef &d = def(setting);
    // Clamped before the comparison, so a slider already at a max of 100 that is sent 150 stays
    // put and emits nothing.
    if (d.kind == K::Slider)
        number = std::clamp(number, d.min, d.max);
    Value &v = value(setting);
    if (v.number == number)
        return;
    v.number = number;
    emit changed(setting);
}

void SettingsStore::setText(Setting setting, const QByteArray &text)
{
    Value &v = value(setting);
    if (v.text == text)
        return;
    v.text = text;
    emit changed(setting);
}

void SettingsStore::resetToDefaults()
{
    for (const SettingDef &d : kTable) {
        Value &v = value(d.id);
        const QByteArray text = defaultText(d);
        // Compared before the row is overwritten. Rows are reset and signalled one by one, so a
        // directly connected slot still sees old values in later rows.
        const bool differs = v.on != (d.number != 0) || v.number != d.number || v.text != text;
        v = Value{d.number != 0, d.number, text};
        if (differs)
            emit changed(d.id);
    }
}

} // namespace qo
