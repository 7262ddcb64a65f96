// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV: announcing it ("[MYAVFRAMES]"), wearing one of the ten AV macros, saving my AV as a
// macro or into the active prop set, taking every prop off, refreshing worn props from the active
// prop set, listing worn IDs for scripts, and the room AV strip.
//
// Props live in Cache/<id>.prp (one record each) and in the active prop set. IDs come from peers
// and macros, so every cache file name goes through the one name validator; a refused ID is
// skipped with a chat-log line, and an empty ID is no prop at all (never announced, never a file).
// Nothing here sleeps: the file steps run back to back, and the announcement is sent before
// anything a caller sends next. Main thread only.
#pragma once

#include "avatars/av_macro.h"
#include "connection/room_users.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qo::connection {
struct ClientContext;
class RoomView;
struct StaffState;
} // namespace qo::connection

namespace qo::room {

class OwnAv {
public:
    // `macros` and `activePropSetFile` (relative to the program's folder, the current folder) are
    // the shell's; `staff` says whether I am pinned. All are read at each use.
    OwnAv(connection::ClientContext &ctx, const connection::StaffState &staff, avatars::AvMacros &macros,
          const QString &activePropSetFile, connection::RoomView &view);

    bool localAvChanged = false; // LocalAVChanged: my AV changed here and was not announced
    int myPropCount = 1;         // MyPropCount: the slot the next added prop goes into, 1..16
    int roomAvIndex = 0;         // RoomAVIndex, 1..AVCount once used

    // "[MYAVFRAMES]" + flag letter + Z in three digits + "ID|" per worn prop with an ID; nothing
    // without such a prop.
    void sendAvChange();
    // F1..F10: the macro's props from the cache or the active prop set, then announced.
    void wearAvMacroSlot(int n);
    // Named AVs, avdefs/<name>.avd. Wearing reads the file and wears it as a macro (refused while
    // pinned; a missing file is named in the chat log); saving writes my 16 prop IDs and my frame
    // count, and a failure becomes a chat line. `name` is outside text: a name the file-name
    // validator refuses is reported and nothing is read or written.
    void wearNamedAvMacro(const QString &name);
    bool saveNamedAvMacro(const QString &name);
    // Ctrl+F1..F10: macro n (1..10) takes my 16 prop IDs and my frame count. False for no macro
    // or no AV of mine.
    bool saveAsMacro(int n);
    // Naked: every worn prop off (slot 1 the blank prop, no prop worn, not flipped, MyPropCount
    // 1) and "[NAKED     ]" while connected; refused while I am pinned.
    void goNaked();
    // Saving my AV into the set: my worn props appended to the active prop set in slot order.
    // True only when a prop was stored: nothing worn writes nothing and gives false, a set that
    // cannot be written gives false with a chat line.
    bool putPropsInSet();
    void scanForMissingProps();
    // Every non-empty worn ID followed by "|".
    QByteArray myPropIds() const;
    // A press at x on the five 16-pixel buttons: first, previous, save, next, last.
    void roomAvStripPressed(int x);

    // The flag letter: N plain, Y flipped, U upside down, T both; lower case when small.
    static char flagLetter(const connection::RoomUserRec &me);

    // Cache/<id>.prp; nothing for an empty ID, and nothing with a chat line for an ID the file-name
    // validator refuses (which therefore reads as not cached).
    std::optional<QString> cachePath(QByteArrayView id);
    // Writes `prop` to `path` dated today (the caller's copy keeps its date).
    bool writeCache(const QString &path, avatars::PropRec prop, QString *error);
    bool pinned() const;

private:
    connection::RoomUserRec *me();
    const connection::RoomUserRec *me() const;
    // Puts entries 1..PropCount of `macro` on my AV (cache, then the active set, else the blank
    // prop) and announces it; `debug` echoes where each prop was found.
    void wearMacro(const avatars::AvMacroRec &macro, bool debug);
    QString activePropSetPath() const;
    QByteArray today() const;
    void log(const QByteArray &line);
    bool send(const char *tag, const QByteArray &payload);
    // The first record of the active set with this exact ID; nothing when absent. Sets *error on
    // a file failure.
    std::optional<avatars::PropRec> fromPropSet(QByteArrayView id, QString *error);

    connection::ClientContext &m_ctx;
    const connection::StaffState &m_staff;
    avatars::AvMacros &m_macros;
    const QString &m_activePropSetFile;
    connection::RoomView &m_view;
};

} // namespace qo::room
