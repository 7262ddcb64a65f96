// SPDX-License-Identifier: GPL-3.0-or-later
// The live settings store over the setting table.
#include "shell/settings_store.h"

#include <algorithm>
#include <stdexcept>

namespace qo::shell {

// Holds the live value of every setting in one vector, with a hash from name to position for
// lookup. Each getter and setter goes through slot, and a setter emits changed only when the
// stored value really differs, which keeps two-way bindings from echoing forever. The vector is
// filled here and never grows later, so positions and references stay valid.
SettingsStore::SettingsStore(QObject *parent) : QObject(parent)
{
    const auto table = settingTable();
    m_values.reserve(table.size());
    for (const SettingDef &d : table) {
        m_index.insert(QByteArray(d.name), m_values.size());
        // All three forms are filled whatever the kind; a number of 1 also gives on = true.
        m_values.push_back(Value{&d, d.number != 0, d.number, QByteArray(d.text ? d.text : "")});
    }
}

bool SettingsStore::has(QByteArrayView name) const
{
    return m_index.contains(name.toByteArray());
}

SettingsStore::Value &SettingsStore::slot(QByteArrayView name)
{
    const auto it = m_index.constFind(name.toByteArray());
    // A misspelt name throws instead of yielding a default; has() is the way to ask first.
    if (it == m_index.cend())
        throw std::out_of_range("unknown setting " + name.toByteArray().toStdString());
    return m_values[*it];
}

const SettingsStore::Value &SettingsStore::slot(QByteArrayView name) const
{
    return const_cast<SettingsStore *>(this)->slot(name);
}

const SettingDef &SettingsStore::def(QByteArrayView name) const
{
    return *slot(name).def;
}

bool SettingsStore::checked(QByteArrayView name) const
{
    return slot(name).on;
}

void SettingsStore::setChecked(QByteArrayView name, bool on)
{
    Value &v = slot(name);
    if (v.on == on)
        return;
    v.on = on;
    emit changed(QByteArray(v.def->name));
}

int SettingsStore::number(QByteArrayView name) const
{
    return slot(name).number;
}

void SettingsStore::setNumber(QByteArrayView name, int value)
{
    Value &v = slot(name);
    // Clamping comes before the comparison, so 900 on a slider already at its maximum of 750 emits
    // nothing.
    if (v.def->kind == SettingKind::Slider)
        value = std::clamp(value, v.def->min, v.def->max);
    if (v.number == value)
        return;
    v.number = value;
    emit changed(QByteArray(v.def->name));
}

QByteArray SettingsStore::text(QByteArrayView name) const
{
    return slot(name).text;
}

void SettingsStore::setText(QByteArrayView name, const QByteArray &value)
{
    Value &v = slot(name);
    if (v.text == value)
        return;
    v.text = value;
    emit changed(QByteArray(v.def->name));
}

void SettingsStore::resetToDefaults()
{
    for (Value &v : m_values) {
        // Compared before the values are overwritten, as afterwards nothing would differ.
        const bool differs = v.on != (v.def->number != 0) || v.number != v.def->number || v.text != v.def->text;
        v.on = v.def->number != 0;
        v.number = v.def->number;
        v.text = QByteArray(v.def->text ? v.def->text : "");
        if (differs)
            emit changed(QByteArray(v.def->name));
    }
}

} // namespace qo::shell
