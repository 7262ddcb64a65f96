// SPDX-License-Identifier: GPL-3.0-or-later
// The speech module (qo-speech.so): the desktop's default voice over Qt TextToSpeech.
#include "platform/speech_queue.h"

#include <QTextToSpeech>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qo::platform {

namespace {

// Speaks through QTextToSpeech and reports the end of a text with idle(). m_started links the two:
// say() sets it, and the state handler reacts only while it is set. The C entry at the end creates
// the engine for the program.
class DesktopSpeechEngine final : public SpeechEngine {
public:
    DesktopSpeechEngine()
    {
        QObject::connect(&m_tts, &QTextToSpeech::stateChanged, [this](QTextToSpeech::State s) {
            // The engine can also become Ready with no text pending, which must not count as an
            // end. The flag is cleared before idle() because idle() may lead to another say(),
            // whose flag would otherwise be lost.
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
        // An engine already in Error changes no state and so sends no signal; without this check
        // the end would go unreported.
        if (m_tts.state() == QTextToSpeech::Error) {
            m_started = false;
            idle();
        }
    }
    bool available() const override { return m_tts.state() != QTextToSpeech::Error; }
    // 0 to 100 becomes 0.0 to 1.0: 75 gives 0.75, and 150 is held at 1.0.
    void setVolume(int position) override { m_tts.setVolume(std::clamp(position, 0, 100) / 100.0); }
    // -10 to 10 becomes -1.0 to 1.0: -5 gives -0.5.
    void setRate(int position) override { m_tts.setRate(std::clamp(position, -10, 10) / 10.0); }
    // Rounded, not cut: 0.29 * 100 comes out just below 29 and would otherwise read as 28.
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
        // Covers a choice made before voices() was ever called. An index outside the list is
        // ignored.
        if (m_voices.isEmpty())
            m_voices = m_tts.availableVoices();
        if (index >= 0 && index < m_voices.size())
            m_tts.setVoice(m_voices.at(index));
    }
    void stopCurrent() override
    {
        // m_started stays set, so the Ready state that follows still reports idle().
        if (m_started)
            m_tts.stop();
    }

private:
    QTextToSpeech m_tts;
    mutable QList<QVoice> m_voices; // as last listed, so an index names the voice the list showed
    bool m_started = false;
};

} // namespace

} // namespace qo::platform

// C linkage keeps the symbol name plain, so it can be resolved by its string. The caller owns the
// returned engine.
extern "C" qo::platform::SpeechEngine *qo_make_speech_engine()
{
    return new qo::platform::DesktopSpeechEngine();
}

// The entry's type is the one the program casts it to.
static_assert(std::is_same_v<decltype(qo_make_speech_engine), qo::platform::MakeSpeechEngine>);
