// SPDX-License-Identifier: GPL-3.0-or-later
// UploadProp: the prop picture upload that follows "[SNDTHEPROP]". The main thread prepares it
// (the missing prop and picture files written, the whole schedule built from the files and the
// settings), then the reader thread carries it out with real waits, so no further line is read
// meanwhile; gauge, label and SendAVChange steps are handed to the main thread, and the writer
// keeps each line whole.
#pragma once

#include "connection/paced_schedule.h"
#include "connection/prop_uploader.h"
#include "connection/transfer_tags.h"

#include <functional>
#include <mutex>
#include <optional>

namespace qo::connection {

class PropUpload : public PropUploader {
public:
    struct Hooks {
        // Runs a step on the main thread without waiting (queued; FIFO). Default: the
        // application's event loop.
        std::function<void(std::function<void()>)> toMain;
        std::function<void(int ms)> sleep; // default: std::this_thread::sleep_for
        std::function<bool()> cancelled;   // the client shuts down or the connection went
    };

    PropUpload(TransferTags &tags, LineSender *sender, TransferDisplay *display, Hooks hooks = {});

    // Main thread.
    void writeRequestedProp(const QByteArray &propId) override;
    // Reader thread: runs what writeRequestedProp built for the same ID; nothing when it built nothing.
    void uploadProp(const QByteArray &propId) override;

private:
    void toMain(std::function<void()> fn);

    TransferTags &m_tags;
    LineSender *m_sender;
    TransferDisplay *m_display;
    Hooks m_hooks;
    std::mutex m_mutex; // guards the prepared schedule between the two threads
    QByteArray m_preparedId;
    std::optional<PacedSchedule> m_prepared;
};

} // namespace qo::connection
