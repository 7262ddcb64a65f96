// SPDX-License-Identifier: GPL-3.0-or-later
// Text-to-speech with our own first-in, first-out queue: the engine speaks one text at a time and
// says when it is idle; the queue hands it the next. Callers return at once.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qo::platform {

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Starts speaking; the engine calls the idle callback when it has finished or failed.
    virtual void say(const QString &text) = 0;
    virtual bool available() const = 0;
    // The settings' sliders: volume 0..100, rate -10..10 (0 the voice's own); a voice that
    // refuses them is left as it is.
    virtual void setVolume(int position) = 0;
    virtual void setRate(int position) = 0;
    // The same scales read back: volume 0..100 (the engine's 0..1), rate -10..10 (its -1..1).
    virtual int volume() const { return 50; }
    virtual int rate() const { return 0; }
    // The installed voices by their descriptions, and the choice of one by its place in that
    // list; an engine without voices (no speech service, as in CI) lists none.
    virtual QStringList voices() const { return {}; }
    virtual void setVoice(int index) { (void)index; }
    // Cuts the text being spoken short; the engine then reports idle and the queue goes on.
    virtual void stopCurrent() {}
    void setIdleCallback(std::function<void()> f) { m_idle = std::move(f); }

protected:
    void idle()
    {
        if (m_idle)
            m_idle();
    }

private:
    std::function<void()> m_idle;
};

class SpeechQueue {
public:
    explicit SpeechQueue(SpeechEngine &engine);
    void enqueue(const QString &text); // empty texts are dropped
    void clear();
    qsizetype pending() const { return m_pending.size(); }
    bool speaking() const { return m_speaking; }

private:
    void next();

    SpeechEngine &m_engine;
    QStringList m_pending;
    bool m_speaking = false;
};

// The speech module's entry (qo-speech.so, see module_loader.h): the desktop's default voice, Qt
// TextToSpeech over speech-dispatcher.
using MakeSpeechEngine = SpeechEngine *();
inline constexpr char kSpeechModuleEntry[] = "qo_make_speech_engine";

} // namespace qo::platform
