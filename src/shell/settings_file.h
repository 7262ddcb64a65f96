// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "Qo.ini": one setting a line, CR LF, written in one fixed key order at close
// and read in any order at start. Three line forms: flags ("WEBSPOTS ON", "ASKCLOSE=OFF"), values
// after "=" ("RESW=1024", "LOGFONT = Arial") and fixed-position values ("KISS= Kiss!").
#pragma once

#include "shell/settings_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace qo::shell {

// What reading the settings does beyond the store: other Parts' services, no-ops by default.
class SettingsHooks {
public:
    virtual ~SettingsHooks() = default;
    virtual void updateTaskButtons() {}
    virtual void applyColorScheme() {}
    virtual void setTimerInterval(int /*ms*/) {}
    virtual void setVoiceVolume(int /*position*/) {}
    virtual void setVoiceRate(int /*position*/) {}
    // Room picture and chat input text sizes, at the end of the file.
    virtual void setBalloonFontSizes(int /*room*/, int /*chatInput*/) {}
    // The stored parental-lock value is in no form we know: the lock stays on and no answer opens
    // it until the line is deleted.
    virtual void lockValueUnreadable() {}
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
