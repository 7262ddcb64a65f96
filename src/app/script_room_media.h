// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room media in the running client: the sound output, the media player's
// MIDI and MP3 request, the main tick's video countdown, the room's downloads, the one dimming
// operation of the room view and the web spots.
#pragma once

#include "scripting/script_room_media.h"

namespace qo::app {

struct ClientParts;

class ScriptRoomMedia final : public scripting::ScriptRoomMedia {
public:
    explicit ScriptRoomMedia(ClientParts &parts) : m_parts(parts) {}

    void playWavFile(const QString &path) override;
    bool midiPlaying() const override;
    void sendRandomMp3(const QByteArray &text) override;
    void startRoomVideo() override;
    void requestMedia(const QByteArray &file) override;
    void setDimming(int value) override;
    void deactivateBrowser(int n) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
