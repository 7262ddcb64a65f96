// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms inside the running client: the room definition and room-state tags, the room load into
// the view's pictures, the media downloads and their completion, spot states, the room's sounds and
// chimes, web spots, room links and the room view's mouse. The connection wiring owns one and
// hands it the room objects.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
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
#include "room/own_av.h"
#include "room/quick_blobs.h"
#include "room/room_history.h"
#include "room/room_loader.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/ui/own_av_menu.h"
#include "room/ui/quick_blobs_panel.h"
#include "room/ui/user_context_menu.h"
#include "room/web_address_check.h"
#include "room/web_spots.h"
#include "shell/url_dispatcher.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class QAbstractButton;
class QWidget;

namespace qo::room {
class RoomViewWidget;
}

namespace qo::scripting {
struct HostServices;
}

namespace qo::tools::ui {

class ScriptRoomView;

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
        const SettingsStore *settings = nullptr;    // the live settings (required)
        std::function<void(QByteArrayView link)> serverChange;      // qoc:// links
        std::function<void(const QByteArray &text)> transferStatus; // the chat panel's status label
        std::function<void(int event, const QByteArray &a, const QByteArray &b)> runRoomScript;
        std::function<void()> roomBuilt;                 // the script host's room change
        std::function<void(bool)> setRoomScriptPending;  // the main tick compiles the file when set
        // RunClientScript of a loaded text (ArriveRoom.pas of a room without a script).
        std::function<void(const QByteArray &text, const QByteArray &a, const QByteArray &b)> runClientScript;
        // The log window's plain line for the script library's SendTextToLog.
        std::function<void(const QByteArray &text)> appendPlainLogLine;
        // VideoStartCountdown (start) or VideoStopCountdown := ticks; the main tick counts them down
        // and then calls playRoomVideo / stopRoomVideo.
        std::function<void(bool start, int ticks)> videoCountdown;
        // The log window's sounds panel: 92 pixels high, 128 in a room with a movie.
        std::function<void(int height)> soundsPanelHeight;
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
    // My AV's macros (F1..F10 wear, Ctrl+F1..F10 save) and the active prop set they read from.
    void attachOwnAv(avatars::AvMacros &macros, std::function<QString()> activePropSetPath);
    // The Ctrl shortcuts that open windows or ask for lists; set by the connection wiring.
    void setShortcutHandler(std::function<void(room::Shortcut)> handler) { m_shortcut = std::move(handler); }
    // The main window's small controls: the key-capture button (JoystickGrid), the quick blobs
    // button (MicroBlob) with its strip, the whisper labels; `edit1` switches key capture off.
    // `textBoxOnTop` places the strip.
    void attachControls(QWidget *controls, QLineEdit *edit1, std::function<bool()> textBoxOnTop);
    // The room editor, once it exists: edge dragging of its spot.
    void setSpotEditor(room::SpotEditor *editor) { m_spotEditor = editor; }
    // The connect window's name and ConfigRec's user name, for Change My Name.
    void setMyNameHandler(std::function<void(const QByteArray &)> handler) { m_setMyName = std::move(handler); }
    const room::PointerState &pointer() const { return m_pointer; }
    // An item of my AV menu by handler name ("FlipAV1", "SmallAV1", "UpsideDownAV1", "Pop1", ...).
    void ownAvItem(const char *name)
    {
        if (m_ownMenu)
            m_ownMenu->trigger(QString::fromLatin1(name));
    }
    // PopOutAndBackIn, for the Pop buttons.
    void popOutAndBackIn() { room::popOutAndBackIn(*m_steps, leaveHooks()); }
    room::KeyboardInput *keys() { return m_keys.get(); }

    room::HttpDownloads &downloads() { return *m_downloads; }
    // For the main window's controls: my AV, its menu and the user menu once the view is attached,
    // the user under the pointer, the room AV strip's picture; `showViewAvsButton` is told whether
    // the room loaded is a prop room.
    room::OwnAv *ownAv() { return m_ownAv.get(); }
    room::OwnAvMenu *ownAvMenu() { return m_ownMenu; }
    room::UserContextMenu *userMenu() { return m_userMenu; }
    int mouseUser() const { return m_mouseUser; }
    const QImage &propsStrip() const { return m_pictures.propsStrip; }
    std::function<void(bool propRoom)> showViewAvsButton;

    // The enter and leave chimes of the program folder, when chimes are on and no movie plays.
    void chime(const QByteArray &file);
    // A room change: movie, MIDI and the movie flag off.
    void stopRoomMedia() { m_player->stopRoomMedia(); }
    // PlayRoomVideo: the room's movie in MovieImage at MovieX, MovieY with the movie's own size.
    void playRoomVideo() { m_player->playRoomVideo(); }
    // The main tick's video stop: the movie stopped, MovieImage out of view, MoviePlaying cleared.
    void stopRoomVideo() { m_player->stopRoomVideo(); }
    // StopVideo (the script routine StopVid, the log window, a text command): the stop countdown at 0.
    void stopVideo() { m_links->stopVideo(); }

private:
    void requestMedia(const QByteArray &file);
    void showPictures();
    room::Generations generations() const;
    room::RoomLeaveHooks leaveHooks();
    void showWhisperImage(bool shown);
    void showWhisperStatus();
    int myNameY() const;
    void rightClick(room::RoomViewWidget *view, int x, int y);
    void placeMovie(const QRect &rect);
    std::optional<QRect> labelBox(int label) const;
    bool trustedServer();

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
    std::unique_ptr<ScriptRoomView> m_scriptView; // the script library's room view, handed to the host
    QPointer<room::OwnAvMenu> m_ownMenu;        // owned by the view
    room::RoomHistory m_history;                // Ctrl+B / Ctrl+F
    std::uint32_t m_historyGeneration = 0;      // the connect it counts from
    std::unique_ptr<room::OwnAv> m_ownAv;
    avatars::AvMacros *m_macros = nullptr;
    std::function<void(room::Shortcut)> m_shortcut;
    std::function<void(const QByteArray &)> m_setMyName;
    room::SpotEditor *m_spotEditor = nullptr;
    std::unique_ptr<room::QuickBlobs> m_quickBlobs;
    QPointer<room::QuickBlobsPanel> m_blobsPanel;
    QPointer<QWidget> m_controls;     // the chat panel's labels
    QPointer<QWidget> m_joystickGrid; // the key-capture button
    QPointer<QWidget> m_movieImage;   // MovieImage, a video widget on the room panel
    QPointer<QAbstractButton> m_trustedServer; // the connect window's TrustedServer box
};

} // namespace qo::tools::ui
