// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "Qo.ini": one setting a line, CR LF, written in one fixed key order at close
// and read in any order at start. Three line forms: flags ("WEBSPOTS ON", "ASKCLOSE=OFF"), values
// after "=" ("RESW=1024", "LOGFONT = Arial") and fixed-position values ("KISS= Kiss!").
#pragma once

#include "common/settings_store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>

namespace qo::shell {

enum class SettingsLineForm : std::uint8_t {
    Flag,  // key + "ON" / "OFF"
    Value, // key + value; the value is what follows the line's first "="
    Fixed, // key + value; the value is what follows the key
};

// Rules whose lines do more than set their target.
enum class SettingsLineSpecial : std::uint8_t {
    None,
    Number,         // the value as a number (sliders clamp)
    TitleBar,       // also the two caption button tops
    AnimInterval,   // at least 100; also TimerInterval and the main timer
    AnimMultiplier, // "0" reads as "1"; also AnimMultiplier
    TalkInterval,   // also TalkInterval
    ChatColour,     // a number; the chat input's colours again
    TtsVolume,      // a number; the voice's volume
    TtsSpeed,       // a number; the voice's rate
    AutoConnectTo,  // the older start-up server name brought up to date; not written when empty
    Hardware,       // the parental lock's stored form (see settingsLines)
    UseBuddyDir2,   // never set when read
    Colour,         // a colour name ("clRed", "$00BBGGRR")
    PopIn,          // written only when unchecked
};

// One key of the file; the settings list gives one per setting that the file keeps.
struct SettingsKeyRule {
    int line = -1;              // place in the written file, 0 first; -1: the setting has no key
    SettingsLineForm form = SettingsLineForm::Flag;
    const char *key = "";       // as written before ON/OFF or the value
    Setting target{};
    bool upper = false;         // Flag: upper-cased prefix test instead of the whole line
    // Flag: N of the upper test (0: the text's length). Value: the key's first N bytes are the
    // prefix compared upper-cased (0: the whole key).
    int testLength = 0;
    bool trim = false;          // Value: the value is trimmed
    SettingsLineSpecial special = SettingsLineSpecial::None;

    constexpr SettingsKeyRule trimmed() const
    {
        SettingsKeyRule r = *this;
        r.trim = true;
        return r;
    }
    // Value: lines are recognised by `prefix`, which starts the key.
    constexpr SettingsKeyRule matching(const char *prefix) const
    {
        SettingsKeyRule r = *this;
        int n = 0;
        while (prefix[n]) {
            if (key[n] != prefix[n])
                throw "a value rule's prefix must start its key";
            ++n;
        }
        r.testLength = n;
        return r;
    }
    constexpr SettingsKeyRule as(SettingsLineSpecial s) const
    {
        SettingsKeyRule r = *this;
        r.special = s;
        return r;
    }
};

// Every key of the file in the writer's order, from the settings list.
std::span<const SettingsKeyRule> settingsKeyRules();

// What reading the settings does beyond the store.
class SettingsHooks {
public:
    virtual ~SettingsHooks() = default;
    virtual void updateTaskButtons() = 0;
    virtual void applyColorScheme() = 0;
    virtual void setTimerInterval(int ms) = 0;
    // The voice's volume and rate from their sliders' positions.
    virtual void setVoiceVolume(int position) = 0;
    virtual void setVoiceRate(int position) = 0;
    // Room picture and chat input text sizes, at the end of the file.
    virtual void setBalloonFontSizes(int room, int chatInput) = 0;
    // The stored parental-lock value is in no form we know: the lock stays on and no answer opens
    // it until the line is deleted.
    virtual void lockValueUnreadable() = 0;
};

// Lines longer than this are junk and skipped.
inline constexpr qsizetype kMaxSettingsLineLength = 4096;

// The reader's defaults before the lines are read.
void applyPreReadDefaults(SettingsStore &store);

// Reads `lines` into the store: every line is trimmed and tested against every key.
void readSettings(const QList<QByteArray> &lines, SettingsStore &store, SettingsHooks &hooks);

// Reads AppDir's "Qo.ini" when it exists (defaults first). False when there is no file.
bool readSettingsFile(const QString &path, SettingsStore &store, SettingsHooks &hooks);

// The file's lines in the writer's order, with the writer's corrections applied to the store
// (empty delays and Vista delta) and control characters in values written as blanks.
QList<QByteArray> settingsLines(SettingsStore &store);

// Writes the file (0600, temporary name and rename).
bool writeSettingsFile(const QString &path, SettingsStore &store, QString *error = nullptr);

// The trimming the readers apply: leading and trailing bytes below 33.
QByteArray trimSettingLine(QByteArrayView line);

} // namespace qo::shell
