// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI playback through FluidSynth with a General MIDI sound font. The file is handed to the
// player as a path; no command text is ever built from it.
#pragma once

#include <QString>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;

namespace qo::platform {

// fluid-soundfont-gm's General MIDI font.
inline constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/default-GM.sf2";

class FluidMidi {
public:
    explicit FluidMidi(QString soundFont = QString::fromLatin1(kDefaultSoundFont));
    ~FluidMidi();
    FluidMidi(const FluidMidi &) = delete;
    FluidMidi &operator=(const FluidMidi &) = delete;

    // Stops what plays and starts `path`; false with `error` set when the synthesiser, the audio
    // output or the file cannot be used.
    bool play(const QString &path, QString *error = nullptr);
    void stop();
    bool playing() const;
    // The last play failed because no audio device could be opened (none on this machine).
    bool noAudioOutput() const { return m_noAudioOutput; }

private:
    bool ensureSynth(QString *error);

    QString m_soundFont;
    _fluid_hashtable_t *m_settings = nullptr;
    _fluid_synth_t *m_synth = nullptr;
    _fluid_audio_driver_t *m_driver = nullptr;
    _fluid_player_t *m_player = nullptr;
    bool m_noAudioOutput = false;
};

} // namespace qo::platform
