// SPDX-License-Identifier: GPL-3.0-or-later
// Restore AVs: I wear each room AV of the edited room in turn, so that its props reach the server
// again. Props come from the cache, else from the active prop set (then cached, dated today).
// Each pause of the run (333 ms per set look-up, count × 1000 + 5000 ms per worn slot) is a timer
// step, so the window and the main loop keep running; a dropped connection or a room change stops
// the run with a chat-log line.
#pragma once

#include "avatars/prop_record.h"
#include "connection/room_record.h"

#include <QObject>
#include <QString>
#include <memory>

namespace qo {
class ChatLog;
class Timers;
} // namespace qo

namespace qo::tools {

// My own AV as the restore wears it.
class AvRestoreTarget {
public:
    virtual ~AvRestoreTarget() = default;
    // Connected, and in the room the run started in.
    virtual bool stillThere() const = 0;
    virtual void wearProp(int position, const avatars::PropRec &prop) = 0; // position 1..16
    virtual void setFrameCount(int count) = 0;
    // LocalAVChanged cleared, then SendAVChange.
    virtual void announceAv() = 0;
};

inline constexpr int kSetLookupPauseMs = 333;

class RoomAvRestore : public QObject {
    Q_OBJECT
public:
    // `cacheFolder` holds <ID>.prp; `activeSet` is the active prop set file; `today` the date
    // stamp a prop taken from the set gets.
    RoomAvRestore(ChatLog &chat, Timers &timers, AvRestoreTarget &target, QObject *parent = nullptr);

    // Starts on a copy of the record; false while a run is going.
    bool start(const connection::RoomRec &room, const QString &cacheFolder, const QString &activeSet,
               const QByteArray &today);
    bool running() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    void beginSlot();
    void nextProp();
    void endSlot();
    void after(int ms, void (RoomAvRestore::*step)());
    void stop(const QByteArray &line);
    // The record of the set whose ID equals `id` exactly, reading only the IDs until then.
    std::optional<avatars::PropRec> findInSet(const QByteArray &id, QString *error) const;

    ChatLog &m_chat;
    Timers &m_timers;
    AvRestoreTarget &m_target;
    connection::RoomRec m_room;
    QString m_cacheFolder, m_activeSet;
    QByteArray m_today;
    int m_slot = 0, m_prop = 0, m_count = 0, m_highest = 0;
    bool m_worn = false, m_running = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace qo::tools
