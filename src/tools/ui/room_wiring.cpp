// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms inside the running client.
#include "tools/ui/room_wiring.h"

#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "room/key_codes.h"
#include "room/room_text.h"
#include "room/ui/room_view_widget.h"
#include "room/ui/web_spot_views.h"
#include "scripting/host_services.h"
#include "scripting/room_script_start.h"
#include "scripting/sprite_routines.h"
#include "scripting/spot_routines.h"
#include "tools/ui/script_room_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QUrl>
#include <QVideoWidget>

namespace qo::tools::ui {

namespace {

// Builds the parts that load, show and play a room, and joins them through hooks. The constructor
// makes the parts that need no widget; attachView, attachControls, attachKeys and attachOwnAv add
// the rest, so hooks test for a part that may not be there yet. A room load enters through the
// loadRoom hook of the room tags, the loader and the download completion paint into m_pictures,
// and showPictures() copies the result to the frame. Menus, keys and clicks share one step
// sequencer and one set of hooks for leaving a room.
bool askYesNo(const QString &question)
{
    return QMessageBox::question(nullptr, QStringLiteral("Qo"), question) == QMessageBox::Yes;
}

// Sees the key events of every widget of one window before the widget does.
class WindowKeys : public QObject {
public:
    // The window is the QObject parent and so deletes the filter. The filter sits on the
    // application, not on the window, because a filter on the window would miss the keys sent to
    // its child widgets.
    WindowKeys(QWidget *window, room::KeyboardInput &keys) : QObject(window), m_window(window), m_keys(keys)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(target);
        // An application filter sees the events of all windows, so keys typed in another window or
        // dialog are let through here.
        if (!widget || widget->window() != m_window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            // While a key is held, auto-repeat sends release events too; only the real release
            // counts as the key going up. The widget still gets every release, since false is
            // returned either way.
            if (!key->isAutoRepeat())
                m_keys.keyUp();
            return false;
        }
        const Qt::KeyboardModifiers mods = key->modifiers();
        const std::uint16_t vk = room::virtualKeyFor(key->key(), mods & Qt::KeypadModifier);
        // 0 means the key has no virtual key code, and the focused widget handles it as usual.
        if (vk == 0)
            return false;
        const room::Modifiers held{bool(mods & Qt::ShiftModifier), bool(mods & Qt::ControlModifier),
                                   bool(mods & Qt::AltModifier)};
        // The answer of keyDown decides whether the widget sees the press: true swallows it, false
        // lets it be typed.
        return m_keys.keyDown(vk, held, key->isAutoRepeat());
    }

private:
    QWidget *m_window;
    room::KeyboardInput &m_keys;
};

} // namespace

// The room panel's web spots. The browsers are made the first time a spot is shown, and only
// while the window is on screen: an early browser engine start fails.
class RoomWiring::WebViews : public room::WebSpotView {
public:
    explicit WebViews(room::WebAddressCheck &check) : m_check(check) {}
    // Has to be set before a spot can show; until then views() returns null and each request is
    // dropped.
    void setArea(QWidget *area) { m_area = area; }

    void placeBrowser(int n, const QRect &rect) override
    {
        if (room::ui::WebSpotViews *v = views())
            v->placeBrowser(n, rect);
    }
    void navigate(int n, const QUrl &url) override
    {
        if (room::ui::WebSpotViews *v = views())
            v->navigate(n, url);
    }
    void placeFlash(int n, const QRect &rect) override
    {
        if (room::ui::WebSpotViews *v = views())
            v->placeFlash(n, rect);
    }
    std::optional<QString> loadFlash(int n, const QUrl &url) override
    {
        room::ui::WebSpotViews *v = views();
        // Without browsers the caller gets the empty result, the same type a real load hands back.
        return v ? v->loadFlash(n, url) : std::nullopt;
    }
    // Nothing to hide before the first spot was shown.
    void hideAll()
    {
        if (m_views)
            m_views->hideAll();
    }

private:
    room::ui::WebSpotViews *views()
    {
        // Both conditions are tested again on every call until the views exist, so a spot placed
        // too early is lost but a later one still starts them. Once made, they are returned even
        // when the window is hidden.
        if (!m_views && m_area && m_area->window()->isVisible())
            m_views = std::make_unique<room::ui::WebSpotViews>(m_area, m_check);
        return m_views.get();
    }

    room::WebAddressCheck &m_check;
    QWidget *m_area = nullptr;
    std::unique_ptr<room::ui::WebSpotViews> m_views;
};

// The order of construction matters where a raw pointer is taken: the loader needs m_webSpots, the
// completion needs m_loader, and the script view needs the spots, links and web spots. Hooks that
// go through `this` look their part up when called, so they may name one that is made further
// down. Callbacks copied straight out of m_parts must already be set in it.
RoomWiring::RoomWiring(Parts parts) : m_parts(std::move(parts))
{
    connection::SessionState &session = *m_parts.session;
    // Reads the setting at each call, so a changed box takes effect without rebuilding any hook.
    auto setting = [this](Setting s) { return m_parts.settings->checked(s); };
    auto redraw = [this] { showPictures(); };

    room::HttpDownloads::Hooks dh;
    dh.chat = m_parts.chat;
    dh.serverName = [&session] { return session.serverName; };
    // m_completion is made well after m_downloads, hence the test at the time of the call.
    dh.done = [this](const room::HttpDownloads::Completed &c) {
        if (m_completion)
            m_completion->done(c);
    };
    m_downloads = std::make_unique<room::HttpDownloads>(std::move(dh));

    auto playWav = [this](const QString &path) { m_output.playWav(path); };
    auto playMidi = [this](const QString &path) { m_output.playMidi(path); };
    auto stopMidi = [this] { m_output.stopMidi(); };
    // m_player does not exist yet on this line; the lambda reaches it through `this` and must not
    // be called before the player is made.
    auto setMoviePlaying = [this](bool on) { m_player->setMoviePlaying(on); };
    m_output.beep = [] { QApplication::beep(); };

    room::RoomMediaHooks mh;
    mh.chat = m_parts.chat;
    mh.sender = m_parts.sender;
    mh.room = m_parts.room;
    mh.media = &m_media;
    mh.output = &m_output;
    mh.mediaFolder = [this] { return m_loader->mediaFolder(); };
    // bounded(n) gives 0 to n - 1, so n = 3 yields 0, 1 or 2. Zero and negative limits are
    // answered with 0 and never reach the generator.
    mh.randomBelow = [](int n) { return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0; };
    mh.placeMovie = [this](const QRect &rect) { placeMovie(rect); };
    m_player = std::make_unique<room::RoomMediaPlayer>(std::move(mh));
    // The host's countdown callback is optional. The loader and the completion only ever start it
    // through this wrapper, while the links receive the whole of it and can also stop it.
    auto videoCountdown = [this](bool start, int ticks) {
        if (m_parts.videoCountdown)
            m_parts.videoCountdown(start, ticks);
    };

    room::SpotStateHooks sh;
    sh.chat = m_parts.chat;
    sh.room = m_parts.room;
    sh.media = &m_media;
    sh.mediaFolder = [this] { return m_loader->mediaFolder(); };
    sh.dispatchUrl = [this](const QByteArray &link) { dispatchUrl(link); };
    // Sounds of spots are checked against the play settings here. The plain playWav and playMidi
    // above, given to the loader, the completion and the tags, make no such check themselves.
    sh.playWav = [this, setting](const QString &path) {
        if (setting(Setting::PlayWavs))
            m_output.playWav(path);
    };
    sh.playMidi = [this, setting](const QString &path) {
        if (setting(Setting::PlayMidis))
            m_output.playMidi(path);
    };
    sh.requestRedraw = redraw;
    m_spots = std::make_unique<room::SpotStates>(std::move(sh));

    m_webViews = std::make_unique<WebViews>(m_webCheck);
    // A plain pointer for the hooks below; m_webViews keeps the ownership, so it has to outlive
    // m_webSpots and m_loader.
    WebViews *views = m_webViews.get();
    room::WebSpots::Hooks wh;
    wh.chat = m_parts.chat;
    wh.view = views;
    wh.check = &m_webCheck;
    wh.enableWebSpots = [setting] { return setting(Setting::EnableWebSpots); };
    wh.trustedServer = [this] { return trustedServer(); };
    wh.user = [this, &session] {
        room::WebSpotUser u;
        u.myName = session.myName;
        u.serverName = session.serverName;
        u.roomName = m_parts.room->name();
        const int me = m_parts.users->myUserIndex();
        // My index can lie beyond the last user, and then there is no record to read: ident3 keeps
        // its default while the names are still filled in.
        if (const connection::RoomUserRec *rec = me <= m_parts.users->lastUserIndex() ? m_parts.users->at(me) : nullptr)
            u.ident3 = rec->ident3;
        return u;
    };
    m_webSpots = std::make_unique<room::WebSpots>(std::move(wh));

    room::RoomLoaderHooks lh;
    lh.chat = m_parts.chat;
    lh.sender = m_parts.sender;
    lh.room = m_parts.room;
    lh.media = &m_media;
    lh.pictures = &m_pictures;
    lh.serverName = [&session] { return session.serverName; };
    lh.myName = [&session] { return session.myName; };
    // A fresh snapshot for each request, so the loader sees the boxes as they are at that moment.
    lh.settings = [setting] {
        room::RoomLoadSettings s;
        s.debug = setting(Setting::RunInDebugMode);
        s.askDlWavs = setting(Setting::AskDLWavs);
        s.dlWavs = setting(Setting::DLWavs);
        s.askDlMidis = setting(Setting::AskDLMidis);
        s.dlMidis = setting(Setting::DLMidis);
        s.askDlMovies = setting(Setting::AskDLMovies);
        s.dlMovies = setting(Setting::DLMovies);
        s.playMovies = setting(Setting::PlayMovies);
        return s;
    };
    lh.askYesNo = askYesNo;
    lh.requestMedia = [this](const QByteArray &file) { requestMedia(file); };
    lh.showViewAvsButton = [this](bool propRoom) {
        if (showViewAvsButton)
            showViewAvsButton(propRoom);
    };
    lh.resetSpotAnimation = [this](int spot) { m_spots->spotTimer(spot) = 0; };
    lh.resetSelectedRoomAv = [this] {
        if (m_ownAv)
            m_ownAv->roomAvIndex = 0; // the strip starts again from the new room's first AV
    };
    lh.playWav = playWav;
    lh.playMidi = playMidi;
    lh.stopMidi = stopMidi;
    lh.setMoviePlaying = setMoviePlaying;
    lh.videoStartCountdown = [videoCountdown](int ticks) { videoCountdown(true, ticks); };
    lh.webSpots = m_webSpots.get();
    lh.hideWebSpots = [views] { views->hideAll(); };
    lh.roomBuilt = m_parts.roomBuilt;
    lh.runArrivalScript = m_parts.runClientScript;
    // The ready flag lives in the session, where the key and click hooks read it; the pending flag
    // belongs to the host and is passed on only if it asked for it.
    lh.roomScriptFlags = [this, &session](bool ready, bool pending) {
        session.roomScriptReady = ready;
        if (m_parts.setRoomScriptPending)
            m_parts.setRoomScriptPending(pending);
    };
    lh.requestRedraw = redraw;
    lh.soundsPanelHeight = m_parts.soundsPanelHeight;
    m_loader = std::make_unique<room::RoomLoader>(std::move(lh));

    room::DownloadCompletionHooks ch;
    ch.chat = m_parts.chat;
    ch.room = m_parts.room;
    ch.users = m_parts.users;
    ch.media = &m_media;
    ch.loader = m_loader.get();
    ch.debugMode = [setting] { return setting(Setting::RunInDebugMode); };
    ch.playMovies = [setting] { return setting(Setting::PlayMovies); };
    ch.soundsPanelHeight = m_parts.soundsPanelHeight;
    ch.playWav = playWav;
    ch.playMidi = playMidi;
    ch.stopMidi = stopMidi;
    ch.setMoviePlaying = setMoviePlaying;
    ch.videoStartCountdown = [videoCountdown](int ticks) { videoCountdown(true, ticks); };
    // Gives out the address of the picture itself, so the completion paints straight into
    // m_pictures. Nothing of it reaches the frame until a redraw request runs showPictures().
    ch.roomImage = [this] { return &m_pictures.roomImage; };
    // A script that has just arrived is not ready to run: ready goes down before pending goes up,
    // so no key or click can count on the new script while it waits.
    ch.roomScriptArrived = [this, &session] {
        session.roomScriptReady = false;
        if (m_parts.setRoomScriptPending)
            m_parts.setRoomScriptPending(true);
    };
    ch.requestRedraw = redraw;
    m_completion = std::make_unique<room::DownloadCompletion>(std::move(ch));

    room::LinkHooks kh;
    kh.chat = m_parts.chat;
    kh.sender = m_parts.sender;
    kh.session = m_parts.session;
    kh.users = m_parts.users;
    kh.room = m_parts.room;
    kh.openExternal = [](const QByteArray &url) { QDesktopServices::openUrl(QUrl::fromEncoded(url)); };
    kh.runRoomScript = m_parts.runRoomScript;
    // The frame holds its own copies of the pictures, so resetting the room's data is not enough;
    // the old room would stay on screen without clearViewImages().
    kh.resetRoomView = [this] {
        connection::resetRoomView(*m_parts.users, *m_parts.local, *m_parts.room, {});
        m_parts.frame->clearViewImages();
    };
    kh.setSpotState = [this](int spot, int state) { m_spots->setSpotState(spot, state); };
    kh.webLink = [this](int n, const QByteArray &address) { m_webSpots->link(n, address); };
    kh.serverChange = m_parts.serverChange;
    kh.stopRoomMedia = [this] { m_player->stopRoomMedia(); };
    kh.videoCountdown = videoCountdown;
    kh.askYesNo = askYesNo;
    m_links = std::make_unique<room::LinkDispatcher>(std::move(kh));

    connection::RoomDefHooks rh;
    rh.chat = m_parts.chat;
    rh.sender = m_parts.sender;
    rh.users = m_parts.users;
    rh.local = m_parts.local;
    rh.room = m_parts.room;
    rh.media = &m_media;
    rh.debugMode = [setting] { return setting(Setting::RunInDebugMode); };
    rh.requestRedraw = redraw;
    rh.loadRoom = [this, &session] {
        // Counted up before anything is loaded, so whatever compares generations() already sees a
        // new room during the load.
        ++m_roomGeneration;
        // Web spots follow a room load: the connected server's own network stays reachable.
        m_webCheck.setServerHost(text::fromWire(session.serverAddress));
        m_loader->loadRoom();
        // The history counts the rooms loaded since the connect, as the loader does.
        if (m_historyGeneration != session.connectGeneration) {
            // A new connection starts with an empty history. If rooms were recorded under
            // generation 1 and this load runs under 2, they are dropped before the new room is
            // added, and 2 is remembered.
            m_history.clear();
            m_historyGeneration = session.connectGeneration;
        }
        const auto &loaded = m_loader->roomHistory();
        // The room is recorded only when the loader's own history ends with its name, which keeps
        // the two lists in step.
        if (!loaded.empty() && loaded.back() == m_parts.room->name())
            m_history.arrived(m_parts.room->name());
        showPictures();
    };
    rh.transferStatus = m_parts.transferStatus;
    rh.setSpotStateFromServer = [this](int spot, int state) { m_spots->setSpotStateFromServer(spot, state); };
    // Without a script host these four hooks stay empty.
    if (scripting::HostServices *hs = m_parts.scripts) {
        rh.setSpotsLocally = [hs](QByteArrayView list) { scripting::setSpotsLocally(*hs, list); };
        rh.setSpotDelaysLocally = [hs](QByteArrayView list) { scripting::setSpotDelaysLocally(*hs, list); };
        rh.clearUserSprite = [hs](int picture, QByteArrayView user) { scripting::clearUserSprite(*hs, picture, user); };
        rh.clearUserSprites = [hs](QByteArrayView user) { scripting::clearUserSprites(*hs, user); };
    }
    // The tags get the play settings along with the ungated players below, so the choice whether
    // to play is left to them.
    rh.soundSettings = [setting] {
        connection::SoundSettings s;
        s.playWavs = setting(Setting::PlayWavs);
        s.askDlWavs = setting(Setting::AskDLWavs);
        s.dlWavs = setting(Setting::DLWavs);
        s.playMidis = setting(Setting::PlayMidis);
        s.askDlMidis = setting(Setting::AskDLMidis);
        s.dlMidis = setting(Setting::DLMidis);
        return s;
    };
    rh.playWav = playWav;
    rh.playMidi = playMidi;
    rh.stopMidi = stopMidi;
    // The kind named by the tag is dropped, because requestMedia() works it out from the file
    // name.
    rh.requestMedia = [this](const QByteArray &file, connection::MediaKind) { requestMedia(file); };
    rh.askYesNo = askYesNo;
    m_tags = std::make_unique<connection::RoomDefTags>(session, std::move(rh));

    // Takes a function rather than a value, so the sequencer can ask for the current generations
    // whenever it needs them.
    m_steps = std::make_unique<room::StepSequencer>([this] { return generations(); });

    // The script library's room view over the parts above; the host's routines call it on the
    // main thread. My AV is made later (attachOwnAv), the key state with attachKeys.
    ScriptRoomView::Parts vp;
    vp.spots = m_spots.get();
    vp.links = m_links.get();
    vp.output = &m_output;
    vp.webSpots = m_webSpots.get();
    vp.frame = m_parts.frame;
    vp.pointer = &m_pointer;
    // Passed as a function because the pointer is null until attachOwnAv() and would be stale if
    // it were read here.
    vp.ownAv = [this] { return m_ownAv.get(); };
    vp.escapePressed = [this] { return m_parts.local->escapePressed; };
    vp.appendPlainLogLine = m_parts.appendPlainLogLine;
    m_scriptView = std::make_unique<ScriptRoomView>(std::move(vp));
    // The script host gets a plain pointer to a view owned here, which is why the destructor has
    // to take it back.
    if (m_parts.scripts)
        m_parts.scripts->room = m_scriptView.get();
}

RoomWiring::~RoomWiring()
{
    // Clears the pointer only if it is still ours; a view that someone else has registered since
    // then is left in place.
    if (m_parts.scripts && m_parts.scripts->room == m_scriptView.get())
        m_parts.scripts->room = nullptr;
}

void RoomWiring::install(connection::LineDispatcher &dispatcher)
{
    m_tags->install(dispatcher);
}

// The connection comes first and the room second. A reconnect changes the first number even before
// a room is loaded, and a room load within one connection changes only the second.
room::Generations RoomWiring::generations() const
{
    return {m_parts.session->connectGeneration, m_roomGeneration};
}

// Works out the address from the session's media settings and starts the download. The file comes
// back later through the done hook to m_completion; if no address can be formed, the chat shows an
// error line and nothing is started.
void RoomWiring::requestMedia(const QByteArray &file)
{
    const connection::SessionState &s = *m_parts.session;
    const auto url = room::mediaAddress(s.mediaBaseUrl, s.serverAddress, s.mediaPort, file);
    if (!url) {
        if (m_parts.chat)
            m_parts.chat->addChatLine("Error getting : " + file);
        return;
    }
    m_downloads->get(*url, room::kindOfName(file), file);
}

// No path and a file that cannot be opened both give an empty optional, whereas a script file of
// zero length gives an empty byte array. Callers can therefore tell "no script" from "a script
// with nothing in it".
std::optional<QByteArray> RoomWiring::loadRoomScript()
{
    const auto path = scripting::roomScriptPath(m_loader->mediaFolder(), m_parts.room->script(), m_parts.chat);
    if (!path)
        return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

void RoomWiring::chime(const QByteArray &file)
{
    // A chime would be heard over a film's sound, so it is left out while a movie plays as well as
    // when chimes are switched off.
    if (!m_parts.settings->checked(Setting::EnableChimesCheckBox) || m_player->moviePlaying())
        return;
    const QString path = paths::findNoCase(QDir::currentPath(), QString::fromLatin1(file));
    // Only an existing regular file is played; a missing chime is passed over without a message.
    if (QFileInfo(path).isFile())
        m_output.playMidi(path);
}

void RoomWiring::rerequest(const QByteArray &file)
{
    requestMedia(file);
}

// The loader and the download completion paint into their own pictures; the frame takes a copy.
void RoomWiring::showPictures()
{
    room::FrameComposer &frame = *m_parts.frame;
    frame.setRoomShown();
    // A null picture is skipped, not copied, so the frame keeps what it had. Emptying the view
    // therefore takes clearViewImages(), not a null image here.
    if (!m_pictures.roomImage.isNull())
        frame.setRoomImage(m_pictures.roomImage);
    // Spots count from 1, so the table needs one slot more than kRoomTableSize and slot 0 is not
    // read.
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        if (!m_pictures.spotImages[static_cast<std::size_t>(i)].isNull())
            frame.setSpotImage(i, m_pictures.spotImages[static_cast<std::size_t>(i)]);
    }
    frame.requestRedraw();
}

void RoomWiring::dispatchUrl(QByteArrayView url)
{
    m_links->dispatchUrl(url);
}

// Makes the key state and puts the window's key filter in front of it. The filter keeps a
// reference to *m_keys, so that object must stay in place for as long as key events can reach the
// window.
void RoomWiring::attachKeys(QWidget *mainWindow, std::function<bool()> chatLineHasText)
{
    room::KeyboardHooks h;
    h.sender = m_parts.sender;
    h.chat = m_parts.chat;
    h.users = m_parts.users;
    h.connected = [this] { return m_parts.session->connected.load(); };
    h.roomScriptReady = [this] { return m_parts.session->roomScriptReady; };
    h.runRoomScript = m_parts.runRoomScript;
    h.escapePressed = [this] { m_parts.local->escapePressed = true; };
    h.chatInputFocusedWithText = std::move(chatLineHasText);
    h.requestRedraw = [this] { m_parts.frame->requestRedraw(); };
    h.myNameY = [this] { return myNameY(); };
    // Until attachOwnAv() has run there is no AV object, and the macro keys do nothing.
    h.wearMacro = [this](int n) {
        if (m_ownAv)
            m_ownAv->wearAvMacroSlot(n);
    };
    h.saveMacro = [this](int n) {
        connection::RoomUsers &users = *m_parts.users;
        // Saving needs my own record, which is missing while my index lies beyond the last user;
        // the macro is then left as it was.
        const connection::RoomUserRec *me = users.myUserIndex() <= users.lastUserIndex() ? users.at(users.myUserIndex()) : nullptr;
        if (me && m_macros)
            room::saveCurrentAvAsMacro(*me, *m_macros, n);
    };
    h.flipAv = [this] {
        ownAvItem("FlipAV1");
    };
    h.shortcut = [this](room::Shortcut s) {
        if (s == room::Shortcut::Back || s == room::Shortcut::Forward) {
            // The history is otherwise emptied only at the next room load. After a reconnect with
            // no room loaded yet, this keeps Back and Forward from leading to rooms of the
            // previous connection. The generation is not updated here; loadRoom records it.
            if (m_historyGeneration != m_parts.session->connectGeneration)
                m_history.clear();
            if (s == room::Shortcut::Back)
                room::goBack(m_history, leaveHooks());
            else
                room::goForward(m_history, leaveHooks());
            return;
        }
        // The remaining shortcuts belong to the host and are ignored until it sets a handler.
        if (m_shortcut)
            m_shortcut(s);
    };
    m_keys = std::make_unique<room::KeyboardInput>(*m_steps, std::move(h));
    new WindowKeys(mainWindow, *m_keys); // owned by the window
}

// From here on the macro keys, the script view and the loader's AV reset have an object to act on.
// `macros` is kept by address, so it must outlive both this object and the key hooks.
void RoomWiring::attachOwnAv(avatars::AvMacros &macros, std::function<QString()> activePropSetPath)
{
    m_macros = &macros;
    room::OwnAvHooks oh;
    oh.requestRedraw = [this] { m_parts.frame->requestRedraw(); };
    oh.activePropSetPath = std::move(activePropSetPath);
    m_ownAv = std::make_unique<room::OwnAv>(*m_parts.users, *m_parts.room, macros, m_parts.sender, m_parts.chat,
                                            std::move(oh));
}

int RoomWiring::myNameY() const
{
    const connection::RoomUsers &users = *m_parts.users;
    const int me = users.myUserIndex();
    // The index is tested against the last user and against the size of the table before it is
    // used. With an index of -1, for example, there is no AV to measure and the result is 80.
    if (me < 0 || me > users.lastUserIndex() || me >= connection::kMaxRoomUsers)
        return 80;
    return users[me].av.props[0].anchor(avatars::Anchor::NameY);
}

// One set of hooks for every way out of a room: Back and Forward, the pop item of my own menu, and
// doors. It is built anew for each use, and the hooks reach the parts through `this`.
room::RoomLeaveHooks RoomWiring::leaveHooks()
{
    room::RoomLeaveHooks h;
    h.sender = m_parts.sender;
    h.chat = m_parts.chat;
    h.session = m_parts.session;
    h.users = m_parts.users;
    h.room = m_parts.room;
    h.stopRoomMedia = [this] { m_player->stopRoomMedia(); };
    h.runRoomScript = m_parts.runRoomScript;
    h.resetRoomView = [this] {
        connection::resetRoomView(*m_parts.users, *m_parts.local, *m_parts.room, {});
        m_parts.frame->clearViewImages();
    };
    return h;
}

void RoomWiring::showWhisperImage(bool shown)
{
    // Searched by name on each call, from the window of the attached controls; before
    // attachControls(), or if the window has no such widget, nothing happens.
    if (QWidget *w = m_controls ? m_controls->window()->findChild<QWidget *>(QStringLiteral("WhisperImage")) : nullptr)
        w->setVisible(shown);
}

void RoomWiring::showWhisperStatus()
{
    if (m_parts.transferStatus)
        m_parts.transferStatus(room::kWhisperStatusText);
}

namespace {

// Runs `run` when `control` is clicked, whether it is a button or a plain picture label.
class ClickFilter : public QObject {
public:
    // The control owns the filter, so callers may drop the pointer that `new` returns.
    ClickFilter(QWidget *control, std::function<void(Qt::MouseButton)> run) : QObject(control), m_run(std::move(run))
    {
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            // A button reports clicks by signal, which also covers the keyboard. The signal names
            // no mouse button, so `run` is told it was the left one.
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { m_run(Qt::LeftButton); });
            return;
        }
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // For other widgets the release stands for the click, with the button that was let go. The
        // event is passed on, so a line edit still places its cursor.
        if (event->type() == QEvent::MouseButtonRelease)
            m_run(static_cast<QMouseEvent *>(event)->button());
        return false;
    }

private:
    std::function<void(Qt::MouseButton)> m_run;
};

// Ctrl+V in the chat line: a text of several lines goes in as one line, each line followed by a
// blank, in place of the selection. The lines are joined in a copy: the clipboard keeps its text.
class PasteAsOneLine : public QObject {
public:
    explicit PasteAsOneLine(QLineEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_V || !(key->modifiers() & Qt::ControlModifier))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString text = clipboard->text();
        // With no text on the clipboard the key goes on to the line edit.
        if (text.isEmpty())
            return false;
        m_edit->insert(room::joinPastedLines(text));
        // The key ends here; if it went on, the line edit would paste the text a second time.
        return true;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

// Joins the controls window to key capture, pasting and the quick blobs. It is best called after
// attachView(), because the blobs panel finds its place through the user menu made there; without
// that menu the panel goes into the controls' window.
void RoomWiring::attachControls(QWidget *controls, QLineEdit *edit1, std::function<bool()> textBoxOnTop)
{
    m_controls = controls;
    QWidget *window = controls->window();
    // The key-capture button shows its lit picture while capturing, the dark one otherwise.
    auto showCapture = [this] {
        // A label gets the picture as a pixmap; any other kind of widget is only told to repaint.
        // With no key state attached, capture counts as off.
        if (auto *label = qobject_cast<QLabel *>(m_joystickGrid.data())) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setPixmap(QPixmap::fromImage(room::joystickPicture(m_keys && m_keys->keyCaptureOn)));
        } else if (m_joystickGrid) {
            m_joystickGrid->update();
        }
    };
    if (QWidget *grid = window->findChild<QWidget *>(QStringLiteral("JoystickGrid"))) {
        m_joystickGrid = grid;
        // A plain label takes no focus from a click or Tab by default; with this policy it does,
        // which moves the keys away from the chat line.
        grid->setFocusPolicy(Qt::StrongFocus);
        showCapture();
        new ClickFilter(grid, [this, showCapture](Qt::MouseButton) {
            // m_keys is looked up at the click, so attachKeys() may run after this method.
            if (m_keys)
                m_keys->keyCaptureOn = true;
            showCapture();
        });
    }
    if (edit1) {
        new PasteAsOneLine(edit1);
        // A click into the chat line ends key capture.
        new ClickFilter(edit1, [this, showCapture](Qt::MouseButton) {
            if (m_keys)
                m_keys->keyCaptureOn = false;
            showCapture();
        });
    }
    QWidget *blobButton = window->findChild<QWidget *>(QStringLiteral("MicroBlob"));
    // The menu was made with the view as its parent, so this climbs from the menu to the view and
    // then to the panel around it. If either step finds nothing, the window is the host.
    QWidget *host = m_userMenu ? qobject_cast<QWidget *>(m_userMenu->parent()) : nullptr;
    host = host && host->parentWidget() ? host->parentWidget() : window;
    if (!blobButton)
        return;
    m_quickBlobs = std::make_unique<room::QuickBlobs>(QDir::current().filePath(QString::fromLatin1(names::kBlobsDir)));
    // A guarded pointer, because the panel's callback may run after the chat line has been
    // deleted.
    QPointer<QLineEdit> edit = edit1;
    m_blobsPanel = new room::QuickBlobsPanel(*m_quickBlobs, m_parts.chat, [edit](const QString &text) {
        if (edit)
            edit->setText(edit->text() + text);
    }, host);
    m_blobsPanel->setObjectName(QStringLiteral("QuickBlobsPanel"));
    new ClickFilter(blobButton, [this, textBoxOnTop = std::move(textBoxOnTop)](Qt::MouseButton) {
        // The text box can change its place while the panel exists, so its position is asked for
        // at every click: 20 when it is on top, 648 when it is not or when no callback was given.
        if (m_blobsPanel)
            m_blobsPanel->toggle(textBoxOnTop && textBoxOnTop() ? 20 : 648);
    });
}

void RoomWiring::rightClick(room::RoomViewWidget *view, int x, int y)
{
    // Menus open at screen coordinates, while x and y are relative to the view.
    const QPoint at = view->mapToGlobal(QPoint(x, y));
    // -1 means nobody is under the pointer. It is ruled out first, since my own index could
    // otherwise match it and open my menu over an empty spot.
    if (m_mouseUser != -1 && m_mouseUser == m_parts.users->myUserIndex()) {
        if (m_ownMenu)
            m_ownMenu->popup(at);
    } else if (m_mouseUser != -1) {
        m_userMenu->popup(m_mouseUser, at);
    }
}

// A visible label with a link: its text's box in the composition surface's font, which is back at
// 8 points after every label.
std::optional<QRect> RoomWiring::labelBox(int label) const
{
    const connection::RoomRec &room = *m_parts.room;
    // A hidden label or one without a link has no box, so it cannot be clicked.
    if (room.labelByte(label, connection::LabelByte::Visible) == 0 || !room.labelUrlIndex(label))
        return std::nullopt;
    const QFontMetrics metrics(room::RoomFonts::font(8));
    const QString text = text::fromWire(room.labelText(label));
    return QRect(room.labelX(label), room.labelY(label), metrics.horizontalAdvance(text), metrics.height());
}

// Out of view (left -1800) is hidden as well; in view, the movie sits over the room picture.
void RoomWiring::placeMovie(const QRect &rect)
{
    // The player and its hook exist before the movie widget does; a call that comes before
    // attachView() has nothing to place.
    if (!m_movieImage)
        return;
    m_movieImage->setGeometry(rect);
    const bool shown = rect.left() > -1800;
    m_movieImage->setVisible(shown);
    if (shown)
        m_movieImage->raise();
}

// The connect window's TrustedServer box: checked for a trusted favourite, or by a text command.
bool RoomWiring::trustedServer()
{
    // The box is searched for once and then kept. As long as the connect window or the box is not
    // found, the answer is false and the next call searches again.
    if (!m_trustedServer) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("ConnectForm")) {
                m_trustedServer = w->findChild<QAbstractButton *>(QStringLiteral("TrustedServer"));
                break;
            }
        }
    }
    return m_trustedServer && m_trustedServer->isChecked();
}

void RoomWiring::enableModeration(bool on)
{
    if (m_userMenu)
        m_userMenu->setModerationEnabled(on);
}

// Makes everything that needs the room view: both menus, the area for web spots, the movie widget
// and the mouse handling. The connections end with the view, but their lambdas hold `this`, so
// this object must outlive the view's signals.
void RoomWiring::attachView(room::RoomViewWidget *view, std::function<QString()> takeChatInput)
{
    room::UserMenuHooks uh;
    uh.sender = m_parts.sender;
    uh.chat = m_parts.chat;
    uh.users = m_parts.users;
    uh.local = m_parts.local;
    uh.connected = [this] { return m_parts.session->connected.load(); };
    uh.roomGeneration = [this] { return m_roomGeneration; };
    uh.takeChatInput = std::move(takeChatInput);
    uh.requestRedraw = [this] { m_parts.frame->requestRedraw(); };
    uh.showWhisperImage = [this](bool shown) { showWhisperImage(shown); };
    // The menu shares the sequencer with the keys and the clicks, so the constructor must have
    // made it already.
    uh.sequencer = m_steps.get();
    if (scripting::HostServices *hs = m_parts.scripts)
        uh.createSprite = [hs](const QByteArray &name, int n) { scripting::createSpriteByName(*hs, name, n); };
    m_userMenu = new room::UserContextMenu(std::move(uh), view);
    m_userMenu->setObjectName(QStringLiteral("PopupMenu1"));

    room::OwnAvMenuHooks oh;
    oh.sender = m_parts.sender;
    oh.chat = m_parts.chat;
    oh.users = m_parts.users;
    oh.connected = [this] { return m_parts.session->connected.load(); };
    oh.connectionGeneration = [this] { return m_parts.session->connectGeneration; };
    oh.setMyName = [this](const QByteArray &name) {
        if (m_setMyName)
            m_setMyName(name);
    };
    oh.pop = [this] { room::popOutAndBackIn(*m_steps, leaveHooks()); };
    oh.removeRoomImage = [this, view] {
        // The replacement goes into m_pictures as well as to the frame; otherwise the next
        // showPictures() would bring the old room picture back.
        m_pictures.roomImage = room::removedRoomImage(view->size(), QDir::currentPath());
        showPictures();
    };
    oh.deleteRoomImage = [this] {
        // The routine takes the chat by reference, so without a chat nothing is deleted.
        if (m_parts.chat)
            room::deleteRoomImage(m_loader->mediaFolder(), m_parts.room->image(), *m_parts.chat);
    };
    oh.requestRedraw = [this] { m_parts.frame->requestRedraw(); };
    m_ownMenu = new room::OwnAvMenu(std::move(oh), view);
    m_ownMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // The web spots live beside the view in its parent, and from now on they can be made once the
    // window is visible.
    m_webViews->setArea(view->parentWidget());
    // MovieImage: hidden on the room panel until a movie plays.
    auto *movie = new QVideoWidget(view->parentWidget());
    movie->setObjectName(QStringLiteral("MovieImage"));
    movie->setGeometry(-1800, 0, room::kViewWidth, room::kViewHeight);
    movie->hide();
    m_movieImage = movie;
    // The player was built without a surface, so it is handed over through the player's hooks now
    // that the widget exists.
    m_player->hooks().movieSurface = movie;

    QObject::connect(view, &room::RoomViewWidget::pressed, view, [this](int, int, Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::LeftButton)
            m_pointer.mouseLeftDown = true;
    });
    QObject::connect(view, &room::RoomViewWidget::moved, view, [this, view](int x, int y) {
        // Edges move only while the left button is down. Once one has moved, the flag stays set
        // until the release, so the end of a drag can be told from a click.
        if (m_pointer.mouseLeftDown && room::dragSpotEdges(*m_parts.room, m_spotEditor, x, y)) {
            m_pointer.spotEdgeDragged = true;
            m_parts.frame->requestRedraw();
        }
        m_pointer.mouseX = x;
        m_pointer.mouseY = y;
        m_mouseUser = room::userUnderPointer(*m_parts.users, x, y);
        // The index is kept twice: here for the menus and clicks, and in the user table for code
        // that sees only the users.
        m_parts.users->mouseUserIndex = m_mouseUser;
        // With Alt held the pointer stays an arrow even over a user.
        const bool hand = m_mouseUser != -1 && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
        view->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    QObject::connect(view, &room::RoomViewWidget::left, view, [this] { m_pointer.left(); });
    QObject::connect(view, &room::RoomViewWidget::released, view, [this, view](int x, int y, Qt::MouseButton button) {
        // Saved before the flags are reset, because the click below still has to know that this
        // release ended a drag. The reset comes before the button tests, so it happens on every
        // way out.
        const bool dragged = m_pointer.spotEdgeDragged;
        m_pointer.mouseLeftDown = false;
        m_pointer.spotEdgeDragged = false;
        if (button == Qt::RightButton) {
            // My own AV has its own menu; everyone else gets the user menu.
            rightClick(view, x, y);
            m_parts.frame->requestRedraw();
            return;
        }
        if (button != Qt::LeftButton) {
            m_parts.frame->requestRedraw();
            return;
        }
        room::ClickState click;
        click.mx = x;
        click.my = y;
        click.spotEdgeDragged = dragged;
        click.viewWidth = view->width();
        click.viewHeight = view->height();
        click.myNameY = myNameY();
        click.mouseUser = m_mouseUser;
        // The index dates from the last mouse move and users may have left since then, so it is
        // checked again; if it no longer fits, the name stays empty.
        if (m_mouseUser >= 0 && m_mouseUser <= m_parts.users->lastUserIndex())
            click.mouseUserName = (*m_parts.users)[m_mouseUser].name;
        // The released signal carries no modifiers, so the keys are read as they are at the
        // release, not at the press.
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        click.ctrl = mods & Qt::ControlModifier;
        click.alt = mods & Qt::AltModifier;
        room::ClickHooks h;
        h.sender = m_parts.sender;
        h.chat = m_parts.chat;
        h.connected = [this] { return m_parts.session->connected.load(); };
        h.roomScriptReady = [this] { return m_parts.session->roomScriptReady; };
        h.runRoomScript = m_parts.runRoomScript;
        h.setSpotState = [this](int spot, int state) { m_spots->setSpotState(spot, state); };
        h.dispatchUrl = [this](const QByteArray &link) { dispatchUrl(link); };
        h.randomBelow = [](int n) { return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0; };
        h.requestRedraw = [this] { m_parts.frame->requestRedraw(); };
        // A door leaves the room through the same hooks as Back, Forward and the pop item.
        h.takeDoor = [this](int room) { room::takeDoor(leaveHooks(), room); };
        h.focusJoystick = [this] {
            if (m_joystickGrid)
                m_joystickGrid->setFocus();
        };
        h.showWhisperStatus = [this] { showWhisperStatus(); };
        h.showWhisperImage = [this](bool shown) { showWhisperImage(shown); };
        h.labelBox = [this](int label) { return labelBox(label); };
        // The hooks capture `this` and none of this handler's locals, so a step that runs after
        // the handler has returned does not reach into its stack.
        room::leftButtonReleased(*m_steps, *m_parts.room, *m_parts.users, *m_parts.local, click, h);
    });
}

} // namespace qo::tools::ui
