// SPDX-License-Identifier: GPL-3.0-or-later
// The speech queue and the desktop voice (see speech_queue.h).
#include "platform/speech_queue.h"

#include <QTextToSpeech>

#include <algorithm>
#include <cmath>

namespace qo::platform {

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
    m_speaking = true;
    m_engine.say(m_pending.takeFirst());
}

namespace {

class DesktopSpeechEngine final : public SpeechEngine {
public:
    DesktopSpeechEngine()
    {
        QObject::connect(&m_tts, &QTextToSpeech::stateChanged, [this](QTextToSpeech::State s) {
            if (m_started && (s == QTextToSpeech::Ready || s == QTextToSpeech::Error)) {
                m_started = false;
                idle();
            }
        });
    }
    void say(const QString &text) override
    {
        m_started = true;
        m_tts.say(text);
        if (m_tts.state() == QTextToSpeech::Error) {
            m_started = false;
            idle();
        }
    }
    bool available() const override { return m_tts.state() != QTextToSpeech::Error; }
    void setVolume(int position) override { m_tts.setVolume(std::clamp(position, 0, 100) / 100.0); }
    void setRate(int position) override { m_tts.setRate(std::clamp(position, -10, 10) / 10.0); }
    int volume() const override { return int(std::lround(m_tts.volume() * 100)); }
    int rate() const override { return int(std::lround(m_tts.rate() * 10)); }
    QStringList voices() const override
    {
        QStringList names;
        m_voices = m_tts.availableVoices();
        for (const QVoice &v : m_voices)
            names << v.name();
        return names;
    }
    void setVoice(int index) override
    {
        if (m_voices.isEmpty())
            m_voices = m_tts.availableVoices();
        if (index >= 0 && index < m_voices.size())
            m_tts.setVoice(m_voices.at(index));
    }
    void stopCurrent() override
    {
        if (m_started)
            m_tts.stop();
    }

private:
    QTextToSpeech m_tts;
    mutable QList<QVoice> m_voices; // as last listed, so an index names the voice the list showed
    bool m_started = false;
};

} // namespace

std::unique_ptr<SpeechEngine> makeDesktopSpeechEngine()
{
    return std::make_unique<DesktopSpeechEngine>();
}

} // namespace qo::platform
