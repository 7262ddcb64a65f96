// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's voice as the client holds it: the speech module (Qt TextToSpeech) is opened the
// first time a text is spoken or the voice is asked about, not at start. The sliders set before
// then are kept and handed to the voice when it is made. When the module cannot be opened the chat
// log says so once and the voice is unavailable.
#pragma once

#include "platform/speech_queue.h"

#include <memory>
#include <optional>

namespace qo {
class ChatLog;
}

namespace qo::platform {

class LazySpeechEngine final : public SpeechEngine {
public:
    explicit LazySpeechEngine(ChatLog &log) : m_log(log) {}
    ~LazySpeechEngine() override;

    void say(const QString &text) override;
    bool available() const override;
    void setVolume(int position) override;
    void setRate(int position) override;
    int volume() const override;
    int rate() const override;
    QStringList voices() const override;
    void setVoice(int index) override;
    void stopCurrent() override;

private:
    // The voice, opening the module on the first call; nothing when it cannot be opened.
    SpeechEngine *open() const;

    ChatLog &m_log;
    mutable std::unique_ptr<SpeechEngine> m_voice;
    mutable bool m_failed = false;
    std::optional<int> m_volume; // set before the voice was made
    std::optional<int> m_rate;
};

} // namespace qo::platform
