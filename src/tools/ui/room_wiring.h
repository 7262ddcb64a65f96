// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms inside the running client: the room definition and room-state tags, the room load into
// the view's pictures, the media downloads and their completion, spot states, the room's sounds and
// chimes, web spots, room links and the room view's mouse. The connection wiring owns one and
// hands it the room objects.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "platform/qt_media_output.h"
#include "room/download_completion.h"
#include "room/frame_composer.h"
#include "room/http_downloads.h"
#include "room/keyboard_input.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/mouse_input.h"
#include "room/room_loader.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/ui/user_context_menu.h"
#include "room/web_address_check.h"
#include "room/web_spots.h"
#include "shell/url_dispatcher.h"

#include <QPointer>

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
        std::function<void()> roomBuilt;                 // the script host's room change
        std::function<void(bool)> setRoomScriptPending;  // the main tick compiles the file when set
    };

    explicit RoomWiring(Parts parts);
    ~RoomWiring() override;

    void install(connection::LineDispatcher &dispatcher);
    // Room links: rm:, spot:, web and page links.
    void dispatchUrl(QByteArrayView url) override;
    // The main tick's re-request: one failed name per tick goes out again.
    void rerequest(const QByteArray &file);
    std::optional<QByteArray> takeRerequest() { return m_downloads->takeRerequest(); }
    // The downloaded script of the room in view; nothing when it is missing or its name refused.
    std::optional<QByteArray> loadRoomScript();
    // Left clicks of the room view go through the spot click; the right button opens the user
    // menu of the user under the pointer, which takes the chat line's text through `takeChatInput`.
    void attachView(room::RoomViewWidget *view, std::function<QString()> takeChatInput);
    // The user menu's moderation submenu: on with the staff powers, off on connect.
    void enableModeration(bool on);
    // Key presses and releases anywhere in `mainWindow` go through the keyboard input first;
    // `chatLineHasText` tells it when the focused chat line holds text.
    void attachKeys(QWidget *mainWindow, std::function<bool()> chatLineHasText);

    room::HttpDownloads &downloads() { return *m_downloads; }

    // The enter and leave chimes of the program folder, when chimes are on and no movie plays.
    void chime(const QByteArray &file);
    // A room change: movie, MIDI and the movie flag off.
    void stopRoomMedia() { m_player->stopRoomMedia(); }

private:
    void requestMedia(const QByteArray &file);
    void showPictures();
    room::Generations generations() const;

    Parts m_parts;
    connection::RoomMediaState m_media;
    room::RoomPictures m_pictures;
    std::uint32_t m_roomGeneration = 0; // +1 per room load
    room::SystemHostResolver m_resolver;
    room::WebAddressCheck m_webCheck{m_resolver};
    class WebViews;
    std::unique_ptr<WebViews> m_webViews; // the browsers, made on first use
    std::unique_ptr<room::WebSpots> m_webSpots;
    platform::QtMediaOutput m_output; // before everything that plays through it
    std::unique_ptr<room::RoomMediaPlayer> m_player;
    std::unique_ptr<room::HttpDownloads> m_downloads;
    std::unique_ptr<room::RoomLoader> m_loader;
    std::unique_ptr<room::DownloadCompletion> m_completion;
    std::unique_ptr<room::SpotStates> m_spots;
    std::unique_ptr<room::LinkDispatcher> m_links;
    std::unique_ptr<connection::RoomDefTags> m_tags;
    std::unique_ptr<room::StepSequencer> m_steps;
    std::unique_ptr<room::KeyboardInput> m_keys;
    room::PointerState m_pointer;
    int m_mouseUser = -1;                       // MouseUserIndex
    QPointer<room::UserContextMenu> m_userMenu; // owned by the view
};

} // namespace qo::tools::ui
