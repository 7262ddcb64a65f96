// SPDX-License-Identifier: GPL-3.0-or-later
// The paced room definition upload.
#include "tools/room_upload.h"

#include "common/line_sender.h"
#include "common/timers.h"
#include "connection/transfer_display.h"

namespace qo::tools {

// Sends a room definition line by line, paced by timers, and makes the identifiers rooms carry.
// start takes the lines and the identifier from the record, so the identifier must be set by then.
// sendFrom sends one line and has a timer call it again for the next, until finish sends the
// closing line. m_running bars a second run until the closing line or a failed write.
QByteArray makeRoomUid(QByteArrayView serialHex, const QDateTime &localTime)
{
    QByteArray uid = serialHex.toByteArray().toUpper() + localTime.toString(QStringLiteral("ddMMyyhhmmsszzz")).toLatin1();
    for (char &c : uid)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            c = '-';
    return uid;
}

RoomUpload::RoomUpload(LineSender &sender, Timers &timers, connection::TransferDisplay &display, QObject *parent)
    : QObject(parent), m_sender(sender), m_timers(timers), m_display(display)
{
}

QByteArray RoomUpload::nextUid(QByteArrayView serialHex)
{
    QDateTime t = m_clock();
    // A clock that stands still or goes back gives the last time plus 1 ms: two calls at
    // 12:00:00.500 give .500 and .501.
    if (m_lastUidTime.isValid() && t <= m_lastUidTime)
        t = m_lastUidTime.addMSecs(1);
    m_lastUidTime = t;
    return makeRoomUid(serialHex, t);
}

bool RoomUpload::start(const connection::RoomRec &room)
{
    if (m_running)
        return false;
    m_lines = definitionLines(room);
    m_uid = room.uid();
    m_count = 0;
    m_running = true;
    emit runningChanged(true);
    sendFrom(0);
    return true;
}

void RoomUpload::progress()
{
    // In thousandths, multiplied before the integer division, which would otherwise give 0 until
    // the end: 35 of 71 is 35000 / 71 = 492.
    m_display.setGauge(m_count * 1000 / kDefinitionLines, true);
    m_display.setStatus("Room Def UL: " + QByteArray::number(m_count) + " of " +
                        QByteArray::number(kDefinitionLines));
}

// Line 1 and each part count when sent; every spot counts, sent or not. Only a sent line pauses.
void RoomUpload::sendFrom(std::size_t next)
{
    for (std::size_t i = next; i < m_lines.size(); ++i) {
        const DefinitionLine &line = m_lines[i];
        const bool spot = i >= 7;
        if (!line.send) {
            if (spot) {
                ++m_count;
                progress();
            }
            continue;
        }
        if (!m_sender.sendLine(line.tag, line.payload)) {
            // The connection reports its failure; the definition stays open.
            m_running = false;
            m_lines.clear();
            emit runningChanged(false);
            return;
        }
        ++m_count;
        progress();
        // Held weakly: a strong copy in the timer would keep the count above zero, and the check
        // would pass after this object is gone.
        std::weak_ptr<int> alive = m_alive;
        m_timers.after(kDefinitionLinePauseMs, [this, alive, i] {
            if (alive.lock())
                sendFrom(i + 1);
        });
        return;
    }
    finish();
}

void RoomUpload::finish()
{
    m_sender.sendLine("[RMULBITEND]", m_uid); // the last line: a failure is the connection's to report
    m_display.setGauge(0, false);
    // Reset before the signal, so that a slot can start the next run at once; clearing m_lines
    // afterwards would empty that run's lines.
    m_running = false;
    m_lines.clear();
    emit runningChanged(false);
}

} // namespace qo::tools
