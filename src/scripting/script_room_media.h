// SPDX-License-Identifier: GPL-3.0-or-later
// What the media routines of the script library ask of the room's players, downloads, dimming
// and web areas. The composition root implements it; every member is called on the main thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace qo::scripting {

class ScriptRoomMedia {
public:
    virtual ~ScriptRoomMedia() = default;
    // PlayWavFile: a WAV of the room media folder (a full path), played without waiting.
    virtual void playWavFile(const QString &path) = 0;
    // CurrentMidiFile is set: a MIDI this client started may be playing.
    virtual bool midiPlaying() const = 0;
    // SendRandomMp3: a random local MP3 matching `text` said in the room, or a chat line.
    virtual void sendRandomMp3(const QByteArray &text) = 0;
    // VideoCountdown := 10: the main tick starts the room's movie.
    virtual void startRoomVideo() = 0;
    // The download of room medium `file` (a name the validator passed) from the server's media
    // address into the room media folder; stored, not played.
    virtual void requestMedia(const QByteArray &file) = 0;
    // The room under black of alpha 255 - value (0..255); 255 removes the overlay.
    virtual void setDimming(int value) = 0;
    // Web area n (1..4): its browser and its Flash control moved out of view.
    virtual void deactivateBrowser(int n) = 0;
};

// The host's stand-in until the client hands its own: every call does nothing.
class NullRoomMedia final : public ScriptRoomMedia {
public:
    void playWavFile(const QString &) override {}
    bool midiPlaying() const override { return false; }
    void sendRandomMp3(const QByteArray &) override {}
    void startRoomVideo() override {}
    void requestMedia(const QByteArray &) override {}
    void setDimming(int) override {}
    void deactivateBrowser(int) override {}
};

} // namespace qo::scripting
