// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's set list commands and the single-prop save: opening a set as the active one
// (its AV macros switched with it), creating a new set, saving the active set under another name,
// and saving the selected prop as a ".prp" file. Sets are named relative to the program's folder
// (the current folder); the active set's ten AV macros are the shell's.
//
// Mended against the window these come from: a new set keeps the old set's macros in its macro
// file before blanking them; a name without ".vps" gets it before the overwrite question; a
// refused save-as changes nothing on screen; a prop saved under a name that gained ".PRP" is not
// written over an existing file unasked.
#pragma once

#include "avatars/av_macro.h"
#include "avatars/prop_record.h"

#include <QString>

namespace qo {
class ChatLog;
class Prompts;
class SettingsStore;
} // namespace qo

namespace qo::avatars {

class PropMatrix;

// The log window's AV-macro strip, which shows each macro by its first prop.
class AvMacroThumbs {
public:
    virtual ~AvMacroThumbs() = default;
    virtual void showAvMacroThumb(int n, const PropRec &prop) = 0;
};

class PropSetCommands {
public:
    PropSetCommands(PropMatrix &sets, AvMacros &macros, const SettingsStore &settings, Prompts &prompts,
                    ChatLog &chat, AvMacroThumbs &thumbs);

    // A double click on a set list row.
    void openSet(const QString &row);
    void newSet();
    void saveSetAs();
    // SaveProp: the selected prop, unchanged, as a single prop file.
    void saveProp();

private:
    void keepMacros();
    void report(const QString &line);

    PropMatrix &m_sets;
    AvMacros &m_macros;
    const SettingsStore &m_settings;
    Prompts &m_prompts;
    ChatLog &m_chat;
    AvMacroThumbs &m_thumbs;
};

} // namespace qo::avatars
