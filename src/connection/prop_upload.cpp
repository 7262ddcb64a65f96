// SPDX-License-Identifier: GPL-3.0-or-later
// The prop picture upload on the reader thread.
#include "connection/prop_upload.h"

#include "common/text_codec.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qo::connection {

PropUpload::PropUpload(TransferTags &tags, LineSender *sender, TransferDisplay *display, Hooks hooks)
    : m_tags(tags), m_sender(sender), m_display(display), m_hooks(std::move(hooks))
{
}

void PropUpload::toMain(std::function<void()> fn)
{
    if (m_hooks.toMain)
        m_hooks.toMain(std::move(fn));
    else if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void PropUpload::writeRequestedProp(const QByteArray &propId)
{
    m_tags.prepareRequestedProp(propId);
    std::optional<PacedSchedule> schedule = m_tags.propPictureUpload(propId);
    std::lock_guard lock(m_mutex);
    m_preparedId = propId;
    m_prepared = std::move(schedule);
}

void PropUpload::uploadProp(const QByteArray &propId)
{
    std::optional<PacedSchedule> schedule;
    {
        std::lock_guard lock(m_mutex);
        if (m_preparedId == propId)
            schedule = std::exchange(m_prepared, std::nullopt);
        m_preparedId.clear();
    }
    if (!schedule)
        return;
    PacedRun run;
    run.sender = m_sender;
    run.display = m_display;
    run.cancelled = m_hooks.cancelled;
    run.failed = [this](const QByteArray &tag, const QString &error) {
        toMain([this, tag, error] {
            if (ChatLog *chat = m_tags.hooks().chat)
                chat->addChatLine("Upload stopped: " + tag + " could not be sent (" + text::toWire(error) + ")");
            if (m_display)
                m_display->setGauge(0, false);
        });
    };
    runBlocking(*schedule, std::move(run), m_hooks.sleep, [this](std::function<void()> fn) { toMain(std::move(fn)); });
}

} // namespace qo::connection
