// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV: announcing it ("[MYAVFRAMES]"), wearing one of the ten AV macros, refreshing worn
// props from the active prop set, listing worn IDs for scripts, and the room AV strip.
//
// Props live in Cache/<id>.prp (one record each) and in the active prop set. IDs come from peers
// and macros, so every cache file name goes through the one name validator; a refused ID is
// skipped with a chat-log line. Nothing here sleeps: the file steps run back to back, and the
// announcement is sent before anything a caller sends next.
#pragma once

#include "avatars/av_macro.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_record.h"
#include "connection/room_users.h"

#include <QString>
#include <functional>

namespace qo::room {

struct OwnAvHooks {
    std::function<void()> requestRedraw;        // RedrawFlag := "True"
    std::function<QString()> activePropSetPath; // the program's folder + ActivePropSetFile
    std::function<bool()> putPropClick;         // TPropsForm.PutPropClick: my AV into the active set; true when saved
    std::function<bool()> stripVisible;         // RoomAVsImage32 shown
    std::function<QByteArray()> today;          // "ddmmyy"; TodayStamp without it
    QString cacheFolder;                        // empty: AppDir's "Cache"
    std::function<bool()> pinned;               // IAmPinned as the staff tags keep it, besides iAmPinned
};

class OwnAv {
public:
    OwnAv(connection::RoomUsers &users, const connection::RoomRec &room, avatars::AvMacros &macros,
          LineSender *sender, ChatLog *log, OwnAvHooks hooks = {});

    bool iAmPinned = false;      // IAmPinned
    bool localAvChanged = false; // LocalAVChanged
    int roomAvIndex = 0;         // RoomAVIndex, 1..AVCount once used

    // "[MYAVFRAMES]" + flag letter + PadNumber3(Z) + "ID|" per worn prop; nothing without frames.
    void sendAvChange();
    // F1..F10: the macro's props from the cache or the active prop set, then announced.
    void wearAvMacroSlot(int n);
    void scanForMissingProps();
    // Every non-empty worn ID followed by "|".
    QByteArray myPropIds() const;
    // A press at x on the five 16-pixel buttons: first, previous, save, next, last.
    void roomAvStripPressed(int x);

    // The flag letter: N plain, Y flipped, U upside down, T both; lower case when small.
    static char flagLetter(const connection::RoomUserRec &me);

    // The window side's hooks, completed once its controls exist.
    OwnAvHooks &hooks() { return m_hooks; }

private:
    connection::RoomUserRec *me();
    bool pinned() const { return iAmPinned || (m_hooks.pinned && m_hooks.pinned()); }
    std::optional<QString> cachePath(QByteArrayView id);
    QString cacheFolder() const;
    QByteArray today() const;
    void log(const QByteArray &line);
    bool send(const char *tag, const QByteArray &payload);
    // The first record of the active set with this exact ID; nothing when absent. Sets *error on
    // a file failure.
    std::optional<avatars::PropRec> fromPropSet(QByteArrayView id, QString *error);
    bool writeCache(const QString &path, avatars::PropRec prop, QString *error);

    connection::RoomUsers &m_users;
    const connection::RoomRec &m_room;
    avatars::AvMacros &m_macros;
    LineSender *m_sender;
    ChatLog *m_log;
    OwnAvHooks m_hooks;
};

} // namespace qo::room
