// SPDX-License-Identifier: GPL-3.0-or-later
// The room AV restore, one timer step per pause.
#include "tools/room_av_restore.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/chat_log.h"
#include "common/record_bytes.h"
#include "common/timers.h"

#include <QFile>
#include <QFileInfo>

namespace qo::tools {

namespace {

// Wears a room's AVs slot by slot as a chain of steps, with the timer as the only wait. start()
// enters beginSlot(), nextProp() walks the positions and comes back through after() when a set
// look-up was needed, and endSlot() announces the AV and schedules the next slot. The counters are
// members because they must outlive these pauses. One step at most is pending, so ending a run has
// no timer to cancel.
constexpr int kIdCapacity = 28; // string[28] at kPropLayout.id

} // namespace

RoomAvRestore::RoomAvRestore(ChatLog &chat, Timers &timers, AvRestoreTarget &target, QObject *parent)
    : QObject(parent), m_chat(chat), m_timers(timers), m_target(target)
{
}

bool RoomAvRestore::start(const connection::RoomRec &room, const QString &cacheFolder, const QString &activeSet,
                          const QByteArray &today)
{
    if (m_running)
        return false;
    m_room = room; // the record as stored, not the grid
    m_cacheFolder = cacheFolder;
    m_activeSet = activeSet;
    m_today = today;
    m_running = true;
    emit runningChanged(true);
    m_chat.addChatLine("Wearing AVs for this room to restore them to the server.");
    m_chat.addChatLine("AVs must be in your client's cache or current prop set.");
    m_chat.addChatLine("This could take a while. You do not need to save the room when its done.");
    m_slot = 1;
    beginSlot();
    return true;
}

void RoomAvRestore::after(int ms, void (RoomAvRestore::*step)())
{
    // The timer may fire after this object is gone. m_alive dies with it, so the lock must be
    // tried before any member is touched.
    std::weak_ptr<int> alive = m_alive;
    m_timers.after(ms, [this, alive, step] {
        if (!alive.lock())
            return;
        if (!m_target.stillThere()) {
            stop("Restore AVs stopped: the connection or the room changed.");
            return;
        }
        (this->*step)();
    });
}

void RoomAvRestore::stop(const QByteArray &line)
{
    m_chat.addChatLine(line);
    // Cleared before the signal, so a receiver that calls start() at once is not refused.
    m_running = false;
    emit runningChanged(false);
}

void RoomAvRestore::beginSlot()
{
    if (m_slot > connection::kRoomAvCount) {
        m_chat.addChatLine("This Room's Props are restored, you do not need to save the room unless you have made "
                           "other changes to it.");
        m_running = false;
        emit runningChanged(false);
        return;
    }
    m_chat.addChatLine("AV Slot #" + QByteArray::number(m_slot) +
                       " please stand by for a bit while the props are sent to the server.");
    m_prop = 0;
    m_count = 0;
    m_highest = 0;
    m_worn = false;
    nextProp();
}

// One prop position per call; a look-up in the set pauses before the next.
void RoomAvRestore::nextProp()
{
    // The increment comes first, so a call from the timer goes on after the position that caused
    // the pause.
    while (++m_prop <= connection::kRoomAvProps) {
        const QByteArray id = m_room.roomAvPropId(m_slot, m_prop);
        if (id.isEmpty())
            continue;
        // Counts each position with an ID, found or not; endSlot() works out its wait from it.
        ++m_count;
        m_highest = m_prop;
        QString error;
        if (std::optional<avatars::PropRec> cached = avatars::readCachedProp(id, &error, m_cacheFolder)) {
            m_target.wearProp(m_prop, *cached);
            m_worn = true;
            continue;
        }
        // Tested only on a cache miss, so a room whose props are all cached needs no set file.
        if (!QFile::exists(m_activeSet) || QFileInfo(m_activeSet).size() < avatars::kPropRecSize) {
            stop("I/O error: the active prop set " + QFile::encodeName(m_activeSet) + " cannot be read.");
            return;
        }
        std::optional<avatars::PropRec> found = findInSet(id, &error);
        int pause = kSetLookupPauseMs; // closing the set
        if (found) {
            // The date goes in before the cache write, so the cached copy and the worn one both
            // carry it.
            found->setDate(m_today);
            avatars::writeCachedProp(*found, &error, m_cacheFolder);
            m_target.wearProp(m_prop, *found);
            m_worn = true;
            // A prop found in the set waits 666 ms in all, one not found 333 ms.
            pause += kSetLookupPauseMs;
        } else {
            // A prop found nowhere is worn blank, so no stale prop of mine goes out in its place.
            m_target.wearProp(m_prop, avatars::newSetBlankProp());
            if (!avatars::isBlankPropId(id))
                m_chat.addChatLine("Prop " + id + ".prp not in cache or active prop set.");
        }
        after(pause, &RoomAvRestore::nextProp);
        return;
    }
    endSlot();
}

void RoomAvRestore::endSlot()
{
    // A slot with no IDs, or with none of its props found, is passed over without an announcement
    // or wait. These calls nest, but by no more than the number of slots.
    if (!m_worn) {
        ++m_slot;
        beginSlot();
        return;
    }
    // Positions without an ID below the highest are worn blank too.
    for (int p = 1; p < m_highest; ++p)
        if (m_room.roomAvPropId(m_slot, p).isEmpty())
            m_target.wearProp(p, avatars::newSetBlankProp());
    // The frame count is set after the props and before the announcement, so the AV goes out
    // complete. With IDs at 2 and 5, positions 1, 3 and 4 are blank and the count is 5.
    m_target.setFrameCount(m_highest);
    m_target.announceAv();
    ++m_slot;
    // Two IDs give 2 × 1000 + 5000 = 7000 ms. The last slot waits too, before beginSlot() reports
    // the end.
    after(m_count * 1000 + 5000, &RoomAvRestore::beginSlot);
}

std::optional<avatars::PropRec> RoomAvRestore::findInSet(const QByteArray &id, QString *error) const
{
    QFile f(m_activeSet);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    // The division drops a partial record at the end of the file.
    const qsizetype records = f.size() / avatars::kPropRecSize;
    char field[kIdCapacity + 1];
    for (qsizetype i = 0; i < records; ++i) {
        const qint64 at = qint64(i) * avatars::kPropRecSize;
        if (!f.seek(at + avatars::kPropLayout.id) || f.read(field, sizeof field) != qint64(sizeof field))
            return std::nullopt;
        if (rec::shortString(field, 0, kIdCapacity) != id)
            continue;
        // Reading the ID moved the file position, so go back to the record's start before reading
        // it whole.
        if (!f.seek(at))
            return std::nullopt;
        return avatars::PropRec::fromBytes(f.read(avatars::kPropRecSize));
    }
    return std::nullopt;
}

} // namespace qo::tools
