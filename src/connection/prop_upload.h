// SPDX-License-Identifier: GPL-3.0-or-later
// The prop picture upload that follows "[SNDTHEPROP]". The main thread prepares it
// (the missing prop and picture files written, the whole schedule built from the files and the
// settings), then the reader thread carries it out with real waits, so no further line is read
// meanwhile; gauge, label and announce steps are handed to the main thread, and the writer
// keeps each line whole.
#pragma once

#include "connection/paced_schedule.h"
#include "connection/prop_uploader.h"
#include "connection/transfer_tags.h"

#include <functional>
#include <mutex>
#include <optional>

namespace qo::connection {

// How the reader thread waits and hands steps over. A test seam: the defaults are the real ones,
// a sleep of the reader thread and a queued call on the application's event loop (FIFO, without
// waiting).
struct ReaderPacing {
    static void sleepOnThisThread(int ms);
    static void queueOnMain(std::function<void()> fn);

    std::function<void(int ms)> sleep = sleepOnThisThread;
    std::function<void(std::function<void()>)> toMain = queueOnMain;
};

class PropUpload : public PropUploader {
public:
    // The upload stops when the client shuts down (the session's shuttingDown).
    PropUpload(TransferTags &tags, TransferDisplay &display, ReaderPacing pacing = {});

    // Main thread.
    void writeRequestedProp(const QByteArray &propId) override;
    // Reader thread: runs what writeRequestedProp built for the same ID; nothing when it built nothing.
    void uploadProp(const QByteArray &propId) override;

private:
    TransferTags &m_tags;
    ClientContext &m_ctx;
    TransferDisplay &m_display;
    ReaderPacing m_pacing;
    std::mutex m_mutex; // guards the prepared schedule between the two threads
    QByteArray m_preparedId;
    std::optional<PacedSchedule> m_prepared;
};

} // namespace qo::connection
