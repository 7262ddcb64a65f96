// SPDX-License-Identifier: GPL-3.0-or-later
// The room load and the media downloads it starts in the running client: the HTTP downloads and
// what each completed one does (pictures into the room, sounds and MIDI played, the movie started,
// the room script marked for the main tick).
#include "app/client_parts.h"
#include "app/install.h"
#include "app/room_windows_control.h"
#include "connection/client_context.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/media_player.h"
#include "room/web_spots.h"

namespace qo::app {

void installDownloads(ClientParts &p)
{
    connection::ClientContext &ctx = *p.context;
    RoomWindowsControl &windows = *p.roomWindows;
    p.completion = std::make_unique<room::DownloadCompletion>(ctx, *p.player, p.pictures, p.frame, windows);
    p.downloads = std::make_unique<room::HttpDownloads>(ctx, *p.completion);
    p.loader = std::make_unique<room::RoomLoader>(ctx, *p.player, *p.downloads, p.pictures, p.frame, p.history,
                                                  *p.webSpots, p.prompts(), windows);
}

} // namespace qo::app
