// SPDX-License-Identifier: GPL-3.0-or-later
// The prop picture upload on the reader thread.
#include "connection/prop_upload.h"

#include "common/text_codec.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/session_state.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <thread>

namespace qo::connection {

// Passes a prop upload from the main thread to the reader thread through one prepared schedule
// kept with its prop ID. writeRequestedProp has to finish before uploadProp is called for the same
// ID, and a second preparation replaces one not yet taken. The pacing functions supply the
// blocking wait and the way back to the main thread.
void ReaderPacing::sleepOnThisThread(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ReaderPacing::queueOnMain(std::function<void()> fn)
{
    // With no application object there is no event loop to queue on, and the step is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

PropUpload::PropUpload(TransferTags &tags, TransferDisplay &display, ReaderPacing pacing)
    : m_tags(tags), m_ctx(tags.context()), m_display(display), m_pacing(std::move(pacing))
{
}

void PropUpload::writeRequestedProp(const QByteArray &propId)
{
    m_tags.prepareRequestedProp(propId);
    std::optional<PacedSchedule> schedule = m_tags.propPictureUpload(propId);
    // The files and the schedule are done before the lock is taken, so the other thread waits for
    // two assignments at most.
    std::lock_guard lock(m_mutex);
    m_preparedId = propId;
    m_prepared = std::move(schedule);
}

void PropUpload::uploadProp(const QByteArray &propId)
{
    std::optional<PacedSchedule> schedule;
    {
        std::lock_guard lock(m_mutex);
        // The exchange empties the slot, so one preparation runs at most once.
        if (m_preparedId == propId)
            schedule = std::exchange(m_prepared, std::nullopt);
        m_preparedId.clear();
    }
    if (!schedule)
        return;
    PacedRun run;
    run.sender = &m_ctx.sender;
    run.display = &m_display;
    run.cancelled = [this] { return m_ctx.session.shuttingDown.load(); };
    run.failed = [this](const QByteArray &tag, const QString &error) {
        // Chat and gauge belong to the main thread, so the report is queued there with its own
        // copies of the texts.
        m_pacing.toMain([this, tag, error] {
            m_ctx.chat.addChatLine("Upload stopped: " + tag + " could not be sent (" + text::toWire(error) + ")");
            m_display.setGauge(0, false);
        });
    };
    runBlocking(*schedule, std::move(run), m_pacing.sleep, m_pacing.toMain);
}

} // namespace qo::connection
