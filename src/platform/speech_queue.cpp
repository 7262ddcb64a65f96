// SPDX-License-Identifier: GPL-3.0-or-later
// The speech queue (see speech_queue.h).
#include "platform/speech_queue.h"


namespace qo::platform {

// Feeds texts to the engine in order: enqueue starts one when nothing is being spoken, and the
// engine's idle callback starts the next. The callback holds `this`, so the engine must not report
// idle after the queue is gone.
SpeechQueue::SpeechQueue(SpeechEngine &engine) : m_engine(engine)
{
    m_engine.setIdleCallback([this] {
        m_speaking = false;
        next();
    });
}

void SpeechQueue::enqueue(const QString &text)
{
    if (text.trimmed().isEmpty() || !m_engine.available())
        return;
    m_pending.append(text);
    if (!m_speaking)
        next();
}

void SpeechQueue::clear()
{
    m_pending.clear();
}

void SpeechQueue::next()
{
    if (m_speaking || m_pending.isEmpty())
        return;
    // Set before say, since an engine that fails at once may report idle inside that call.
    m_speaking = true;
    m_engine.say(m_pending.takeFirst());
}

} // namespace qo::platform
