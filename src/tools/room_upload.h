// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a room: its definition lines sent from one snapshot, 20 ms apart on timers (the window
// and the main loop keep running), with the main window's gauge and "Room Def UL: n of 71".
// A failed write stops the run there, without "[RMULBITEND]".
#pragma once

#include "tools/room_definition_lines.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <vector>

namespace qo {
class LineSender;
class Timers;
} // namespace qo
namespace qo::connection {
class TransferDisplay;
}

namespace qo::tools {

inline constexpr int kDefinitionLinePauseMs = 20;

// MakeRoomUID: the machine serial's 8 upper-case hex digits and the local time "ddMMyyhhmmsszzz";
// any character outside 0-9 and A-Z becomes "-". 23 characters.
QByteArray makeRoomUid(QByteArrayView serialHex, const QDateTime &localTime);

class RoomUpload : public QObject {
    Q_OBJECT
public:
    RoomUpload(LineSender &sender, Timers &timers, connection::TransferDisplay &display, QObject *parent = nullptr);

    // Test seam: the local time the identifier is made of; the real clock by default.
    using Clock = QDateTime (*)();
    void setClock(Clock clock) { m_clock = clock; }

    // The next identifier: later than the last one made, so two in a row always differ.
    QByteArray nextUid(QByteArrayView serialHex);

    // Starts sending the lines of `room` (its UID set). False when a run is still going.
    bool start(const connection::RoomRec &room);
    bool running() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    void sendFrom(std::size_t next);
    void progress();
    void finish();

    LineSender &m_sender;
    Timers &m_timers;
    connection::TransferDisplay &m_display;
    Clock m_clock = &QDateTime::currentDateTime;
    QDateTime m_lastUidTime;
    std::vector<DefinitionLine> m_lines;
    QByteArray m_uid;
    int m_count = 0;
    bool m_running = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // pending timers check it
};

} // namespace qo::tools
