// SPDX-License-Identifier: GPL-3.0-or-later
// The caption file "language.txt": hint, menu and props-window texts by key, read once at start.
//
// Hint keys ("...HINT=") match the line's first characters upper-cased; menu ("MENU...=") and
// props ("PROPS...=") keys match the line up to its first "=" exactly. Texts are Windows-1252 bytes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <span>

namespace qo::shell {

// The windows the reader changes; control names are "Window.Control" ("LogForm.EditSpeedButton").
class CaptionTarget {
public:
    virtual ~CaptionTarget() = default;
    virtual void setCaption(const QByteArray &control, const QByteArray &text) = 0;
    virtual void setHint(const QByteArray &control, const QByteArray &text) = 0;
    // The task (1..13) task button n (1..8) shows now.
    virtual int taskButtonTask(int n) const = 0;
};

struct HintKey {
    const char *key;
    const char *control; // "" for the tool-band zones, whose handlers read the stored text
    const char *builtIn;
};
std::span<const HintKey> hintKeys();

// The stored hint texts by key ("COPHINT="), all 18 present after a read (empty when the file has
// none). The tool bands' mouse-move handlers show a non-empty one instead of the built-in text.
using HintTexts = QHash<QByteArray, QByteArray>;

// Reads the lines; at the end sets the hints of the nine controls of the first hint keys.
HintTexts readCaptions(const QList<QByteArray> &lines, CaptionTarget &target);

// Reads "language.txt" when it exists; false when it does not.
bool readCaptionFile(const QString &path, CaptionTarget &target, HintTexts *hints);

// The built-in caption of a task (1..13); "" outside.
QByteArray taskCaption(int task);

} // namespace qo::shell
