// SPDX-License-Identifier: GPL-3.0-or-later
// What script routines read of the windows around the room: the main window's caption, the staff
// menu, the buddies grid and the last room count. Read-only; the composition root implements it
// over the windows, and every member is called on the main thread only.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace qo::scripting {

class ScriptClientView {
public:
    virtual ~ScriptClientView() = default;
    // The main window's caption, such as "Qo 1.0 - Server".
    virtual QByteArray mainCaption() const = 0;
    // The main menu's Moderation1 is enabled: this user holds staff rights.
    virtual bool staffMenuEnabled() const = 0;
    // Column 1 (the user identifiers) of the settings window's BuddiesGrid, rows 0 to the last.
    virtual QByteArrayList buddyIds() const = 0;
    // RoomCountValue: the count of the last "[ROOM COUNT]" line.
    virtual int roomCount() const = 0;
};

// The host's stand-in until the client hands its own: nothing shown, nothing held.
class NullClientView final : public ScriptClientView {
public:
    QByteArray mainCaption() const override { return {}; }
    bool staffMenuEnabled() const override { return false; }
    QByteArrayList buddyIds() const override { return {}; }
    int roomCount() const override { return 0; }
};

} // namespace qo::scripting
