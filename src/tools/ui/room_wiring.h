// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms inside the running client: the room definition and room-state tags, the room load into
// the view's pictures, the media downloads and their completion, spot states, room links and the
// room view's left clicks. The connection wiring owns one and hands it the room objects.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "room/download_completion.h"
#include "room/frame_composer.h"
#include "room/http_downloads.h"
#include "room/keyboard_input.h"
#include "room/link_dispatcher.h"
#include "room/room_loader.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "shell/url_dispatcher.h"

#include <functional>
#include <memory>

class QWidget;

namespace qo::room {
class RoomViewWidget;
}

namespace qo::scripting {
struct HostServices;
}

namespace qo::tools::ui {

class RoomWiring : public shell::UrlDispatcher {
public:
    struct Parts {
        ChatLog *chat = nullptr;
        LineSender *sender = nullptr;
        connection::SessionState *session = nullptr;
        connection::RoomUsers *users = nullptr;
        connection::RoomLocalState *local = nullptr;
        connection::RoomRec *room = nullptr;
        room::FrameComposer *frame = nullptr;
        scripting::HostServices *scripts = nullptr; // the library's spot and sprite routines
        std::function<bool(const char *name)> setting;            // a check box of the settings
        std::function<void(QByteArrayView link)> serverChange;      // qoc:// links
        std::function<void(const QByteArray &text)> transferStatus; // the chat panel's status label
        std::function<void(int event, const QByteArray &a, const QByteArray &b)> runRoomScript;
    };

    explicit RoomWiring(Parts parts);
    ~RoomWiring() override;

    void install(connection::LineDispatcher &dispatcher);
    // Room links: rm:, spot:, web and page links.
    void dispatchUrl(QByteArrayView url) override;
    // The main tick's re-request: one failed name per tick goes out again.
    void rerequest(const QByteArray &file);
    std::optional<QByteArray> takeRerequest() { return m_downloads->takeRerequest(); }
    // Left clicks of the room view go through the spot click.
    void attachView(room::RoomViewWidget *view);
    // Key presses and releases anywhere in `mainWindow` go through the keyboard input first;
    // `chatLineHasText` tells it when the focused chat line holds text.
    void attachKeys(QWidget *mainWindow, std::function<bool()> chatLineHasText);

    room::HttpDownloads &downloads() { return *m_downloads; }

private:
    void requestMedia(const QByteArray &file);
    void showPictures();
    room::Generations generations() const;

    Parts m_parts;
    connection::RoomMediaState m_media;
    room::RoomPictures m_pictures;
    std::uint32_t m_roomGeneration = 0; // +1 per room load
    std::unique_ptr<room::HttpDownloads> m_downloads;
    std::unique_ptr<room::RoomLoader> m_loader;
    std::unique_ptr<room::DownloadCompletion> m_completion;
    std::unique_ptr<room::SpotStates> m_spots;
    std::unique_ptr<room::LinkDispatcher> m_links;
    std::unique_ptr<connection::RoomDefTags> m_tags;
    std::unique_ptr<room::StepSequencer> m_steps;
    std::unique_ptr<room::KeyboardInput> m_keys;
};

} // namespace qo::tools::ui
