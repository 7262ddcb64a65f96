// SPDX-License-Identifier: GPL-3.0-or-later
// The live settings: one table-driven model of every settings control and of the other windows'
// stored values. The settings window binds its widgets to it both ways; the settings file reads and
// writes it; headless code reads values by control name. There is no second copy.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <span>
#include <vector>

namespace qo::shell {

enum class SettingKind {
    Check,  // check box (or a speed button's down state): on / off
    Edit,   // edit: text (numbers are decimal text)
    Slider, // integer position inside [min, max]
    Label,  // displayed text
    Number, // integer state kept beside the controls (window positions, bookmarks, indexes)
};

// Pages are where the settings window puts a control; "" means not on the settings window.
struct SettingDef {
    const char *name;    // control name, as other code reads it
    SettingKind kind;
    int number;          // Check: 0/1; Slider/Number: position
    const char *text;    // Edit/Label: default text
    int min = 0;         // Slider range
    int max = 0;
    const char *caption = ""; // check box caption
    const char *page = "";    // settings window page, or "" for other windows' values
    bool hidden = false;
};

// The table of every setting with its default (defined in settings_table.cpp).
std::span<const SettingDef> settingTable();

class SettingsStore : public QObject {
    Q_OBJECT
public:
    explicit SettingsStore(QObject *parent = nullptr);

    bool has(QByteArrayView name) const;
    const SettingDef &def(QByteArrayView name) const; // the name must exist

    bool checked(QByteArrayView name) const;
    void setChecked(QByteArrayView name, bool on);
    int number(QByteArrayView name) const; // Slider and Number kinds
    void setNumber(QByteArrayView name, int value); // sliders clamp into their range
    QByteArray text(QByteArrayView name) const; // Edit and Label kinds
    void setText(QByteArrayView name, const QByteArray &value);

    // Every value back to its table default.
    void resetToDefaults();

signals:
    // A value changed (by any writer). Widgets re-read it under a signal blocker.
    void changed(const QByteArray &name);

private:
    struct Value {
        const SettingDef *def;
        bool on;
        int number;
        QByteArray text;
    };
    Value &slot(QByteArrayView name);
    const Value &slot(QByteArrayView name) const;

    std::vector<Value> m_values;
    QHash<QByteArray, std::size_t> m_index;
};

} // namespace qo::shell
