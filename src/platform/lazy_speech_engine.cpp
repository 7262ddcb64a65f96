// SPDX-License-Identifier: GPL-3.0-or-later
// The speech module opened on first use (see lazy_speech_engine.h).
#include "platform/lazy_speech_engine.h"

#include "common/chat_log.h"
#include "common/text_codec.h"
#include "platform/module_loader.h"

namespace qo::platform {

// Forwards to a voice that open() makes on demand. Speaking, queries and setVoice() open the
// module, while the sliders and stopCurrent() do not. The voice's idle signal is passed on as this
// object's own.
LazySpeechEngine::~LazySpeechEngine() = default;

SpeechEngine *LazySpeechEngine::open() const
{
    // Const queries such as available() may be the first use, hence the mutable members and the
    // const_cast below for idle(). A failure is remembered and not tried again.
    if (m_voice || m_failed)
        return m_voice.get();
    QString error;
    auto *make = moduleEntry<MakeSpeechEngine>(kSpeechModuleFile, kSpeechModuleEntry, &error);
    if (!make) {
        m_failed = true;
        m_log.addChatLine("Speech is off: " + text::toWire(error));
        return nullptr;
    }
    m_voice.reset(make());
    auto *self = const_cast<LazySpeechEngine *>(this);
    m_voice->setIdleCallback([self] { self->idle(); });
    // An optional tells "never set" from a real 0; when unset, the voice keeps its own default.
    if (m_volume)
        m_voice->setVolume(*m_volume);
    if (m_rate)
        m_voice->setRate(*m_rate);
    return m_voice.get();
}

void LazySpeechEngine::say(const QString &text)
{
    // With no voice nothing would ever report the end of the text, so idle() is signalled at once.
    if (SpeechEngine *v = open())
        v->say(text);
    else
        idle();
}

bool LazySpeechEngine::available() const
{
    const SpeechEngine *v = open();
    return v && v->available();
}

void LazySpeechEngine::setVolume(int position)
{
    if (m_voice)
        m_voice->setVolume(position);
    else
        m_volume = position;
}

void LazySpeechEngine::setRate(int position)
{
    if (m_voice)
        m_voice->setRate(position);
    else
        m_rate = position;
}

int LazySpeechEngine::volume() const
{
    // Opening first applies a kept slider: setVolume(30) followed by volume() asks a voice already
    // set to 30. Without a voice the base class's value is returned, not the kept one.
    const SpeechEngine *v = open();
    return v ? v->volume() : SpeechEngine::volume();
}

int LazySpeechEngine::rate() const
{
    const SpeechEngine *v = open();
    return v ? v->rate() : SpeechEngine::rate();
}

QStringList LazySpeechEngine::voices() const
{
    const SpeechEngine *v = open();
    return v ? v->voices() : QStringList();
}

void LazySpeechEngine::setVoice(int index)
{
    if (SpeechEngine *v = open())
        v->setVoice(index);
}

void LazySpeechEngine::stopCurrent()
{
    if (m_voice)
        m_voice->stopCurrent();
}

} // namespace qo::platform
