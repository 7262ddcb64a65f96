// SPDX-License-Identifier: GPL-3.0-or-later
// FluidSynth MIDI player: one synthesiser and audio driver made on first use, one player per file.
#include "platform/modules/fluid_midi.h"

#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

namespace qo::platform {

// Plays one MIDI file at a time. play() ends the previous file, checks the new one, has
// ensureSynth() bring up settings, synthesiser and audio driver, then makes a player. Those three
// are kept between files; the player is not.
FluidMidi::FluidMidi(QString soundFont) : m_soundFont(std::move(soundFont)) {}

FluidMidi::~FluidMidi()
{
    // The order matters: the player and the driver both use the synthesiser, which uses the
    // settings, so each goes before what it depends on.
    stop();
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

bool FluidMidi::ensureSynth(QString *error)
{
    // The driver is made last, so having one means the whole chain is ready.
    if (m_driver)
        return true;
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo(m_soundFont).isFile())
        return fail(QStringLiteral("sound font %1 not found").arg(m_soundFont));
    if (!m_settings)
        m_settings = new_fluid_settings();
    if (!m_synth) {
        m_synth = new_fluid_synth(m_settings);
        if (!m_synth || fluid_synth_sfload(m_synth, QFile::encodeName(m_soundFont).constData(), 1) == FLUID_FAILED)
            return fail(QStringLiteral("the synthesiser could not load %1").arg(m_soundFont));
    }
    m_driver = new_fluid_audio_driver(m_settings, m_synth);
    // Tells a missing audio output from other failures. Settings and synthesiser stay, so the next
    // play() tries just the driver again.
    m_noAudioOutput = !m_driver;
    if (!m_driver)
        return fail(QStringLiteral("no audio output for MIDI"));
    return true;
}

bool FluidMidi::play(const QString &path, QString *error)
{
    // Comes before the checks, so even a file that is then refused ends the current one.
    stop();
    m_noAudioOutput = false;
    // Checked first, so a wrong file does not open the audio device.
    if (!fluid_is_midifile(QFile::encodeName(path).constData())) {
        if (error)
            *error = QStringLiteral("%1 is not a MIDI file").arg(path);
        return false;
    }
    if (!ensureSynth(error))
        return false;
    m_player = new_fluid_player(m_synth);
    if (!m_player || fluid_player_add(m_player, QFile::encodeName(path).constData()) != FLUID_OK
        || fluid_player_play(m_player) != FLUID_OK) {
        // Deletes the half-made player; when none was created this does nothing.
        stop();
        if (error)
            *error = QStringLiteral("%1 could not be played").arg(path);
        return false;
    }
    return true;
}

void FluidMidi::stop()
{
    if (!m_player)
        return;
    fluid_player_stop(m_player);
    // Waits until playback has really ended before the player is deleted. Without the stop request
    // above, this could last until the end of the file.
    fluid_player_join(m_player);
    delete_fluid_player(m_player);
    m_player = nullptr;
    // -1 means all channels. Notes held at the stop would ring on, as their note-off events never
    // come.
    if (m_synth)
        fluid_synth_all_sounds_off(m_synth, -1);
}

bool FluidMidi::playing() const
{
    // The player object outlives the end of its file, so the pointer alone does not show that it
    // is playing.
    return m_player && fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING;
}

} // namespace qo::platform
