// SPDX-License-Identifier: GPL-3.0-or-later
// Room media downloads in the running client: the HTTP downloads and what each completed one does
// (pictures into the room, sounds and MIDI played, the movie started, the room script compiled).
#include "app/client_parts.h"
#include "app/install.h"
#include "app/rooms.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/media_player.h"
#include "shell/client_core.h"

namespace qo::app {

void installDownloads(ClientParts &p)
{
    connection::SessionState &session = p.core->session();
    room::HttpDownloads::Hooks dh;
    dh.chat = &p.chatLog;
    dh.serverName = [&session] { return session.serverName; };
    dh.done = [&p](const room::HttpDownloads::Completed &c) { p.completion->done(c); };
    p.downloads = std::make_unique<room::HttpDownloads>(std::move(dh));

    room::DownloadCompletionHooks h;
    h.chat = &p.chatLog;
    h.room = &p.room;
    h.users = &p.users;
    h.media = &p.media;
    h.loader = p.loader.get();
    h.debugMode = [&p] { return p.settings.checked(Setting::RunInDebugMode); };
    h.playMovies = [&p] { return p.settings.checked(Setting::PlayMovies); };
    h.soundsPanelHeight = [&p](int height) { setSoundsPanelHeight(p, height); };
    h.playWav = [&p](const QString &path) { p.output.playWav(path); };
    h.playMidi = [&p](const QString &path) { p.output.playMidi(path); };
    h.stopMidi = [&p] { p.output.stopMidi(); };
    h.setMoviePlaying = [&p](bool on) { p.player->setMoviePlaying(on); };
    h.videoStartCountdown = [&p](int ticks) { setVideoCountdown(p, true, ticks); };
    h.roomImage = [&p] { return &p.pictures.roomImage; };
    h.roomScriptArrived = [&p, &session] {
        session.roomScriptReady = false;
        setRoomScriptPending(p, true);
    };
    h.requestRedraw = [&p] { showRoomPictures(p); };
    p.completion = std::make_unique<room::DownloadCompletion>(std::move(h));
}

} // namespace qo::app
