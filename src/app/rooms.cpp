// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms in the running client: the room definition and room-state tags, the room load into the
// view's pictures, spot states, the room's sounds, movie and chimes, web spots, room links and
// the room history, and the script library's room view over them.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/room_web_views.h"
#include "app/rooms.h"
#include "app/script_room_view.h"
#include "common/app_dir.h"
#include "common/text_codec.h"
#include "connection/transfer_tags.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/own_av.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "scripting/spot_routines.h"
#include "scripting/sprite_routines.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/form1.h"
#include "tools/ui/log_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QUrl>

namespace qo::app {

namespace {

int randomBelow(int n)
{
    return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
}

bool askYesNo(ClientParts &p, const QString &question)
{
    return p.prompts().askYesNo(question);
}




// Out of view (left -1800) is hidden as well; in view, the movie sits over the room picture.
void placeMovie(ClientParts &p, const QRect &rect)
{
    if (!p.movieImage)
        return;
    p.movieImage->setGeometry(rect);
    const bool shown = rect.left() > -1800;
    p.movieImage->setVisible(shown);
    if (shown)
        p.movieImage->raise();
}

// The connect window's TrustedServer box: checked for a trusted favourite, or by a text command.
bool trustedServer(ClientParts &p)
{
    const shell::ui::ConnectForm *form = p.windows ? p.windows->connectForm() : nullptr;
    return form && form->trustedServer()->isChecked();
}

void loadRoom(ClientParts &p)
{
    connection::SessionState &session = p.core->session();
    ++p.roomGeneration;
    // Web spots follow a room load: the connected server's own network stays reachable.
    p.webCheck.setServerHost(text::fromWire(session.serverAddress));
    p.loader->loadRoom();
    // The history counts the rooms loaded since the connect, as the loader does.
    if (p.historyGeneration != session.connectGeneration) {
        p.history.clear();
        p.historyGeneration = session.connectGeneration;
    }
    const auto &loaded = p.loader->roomHistory();
    if (!loaded.empty() && loaded.back() == p.room.name())
        p.history.arrived(p.room.name());
    showRoomPictures(p);
}

void makeMediaPlayer(ClientParts &p)
{
    p.desktopOutput.beep = [] { QApplication::beep(); };
    room::RoomMediaHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.room = &p.room;
    h.media = &p.media;
    h.output = &p.output;
    h.mediaFolder = [&p] { return p.loader->mediaFolder(); };
    h.randomBelow = randomBelow;
    h.placeMovie = [&p](const QRect &rect) { placeMovie(p, rect); };
    p.player = std::make_unique<room::RoomMediaPlayer>(std::move(h));
}

void makeSpotStates(ClientParts &p)
{
    room::SpotStateHooks h;
    h.chat = &p.chatLog;
    h.room = &p.room;
    h.media = &p.media;
    h.mediaFolder = [&p] { return p.loader->mediaFolder(); };
    h.dispatchUrl = [&p](const QByteArray &link) { p.links->dispatchUrl(link); };
    h.playWav = [&p](const QString &path) {
        if (p.settings.checked(Setting::PlayWavs))
            p.output.playWav(path);
    };
    h.playMidi = [&p](const QString &path) {
        if (p.settings.checked(Setting::PlayMidis))
            p.output.playMidi(path);
    };
    h.requestRedraw = [&p] { showRoomPictures(p); };
    p.spots = std::make_unique<room::SpotStates>(std::move(h));
}

void makeWebSpots(ClientParts &p)
{
    p.webViews = std::make_unique<RoomWebViews>(p.webCheck);
    room::WebSpots::Hooks h;
    h.chat = &p.chatLog;
    h.view = p.webViews.get();
    h.check = &p.webCheck;
    h.enableWebSpots = [&p] { return p.settings.checked(Setting::EnableWebSpots); };
    h.trustedServer = [&p] { return trustedServer(p); };
    h.user = [&p] {
        const connection::SessionState &session = p.core->session();
        room::WebSpotUser u;
        u.myName = session.myName;
        u.serverName = session.serverName;
        u.roomName = p.room.name();
        const int me = p.users.myUserIndex();
        if (const connection::RoomUserRec *rec = me <= p.users.lastUserIndex() ? p.users.at(me) : nullptr)
            u.ident3 = rec->ident3;
        return u;
    };
    p.webSpots = std::make_unique<room::WebSpots>(std::move(h));
}

void makeLoader(ClientParts &p)
{
    connection::SessionState &session = p.core->session();
    room::RoomLoaderHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.room = &p.room;
    h.media = &p.media;
    h.pictures = &p.pictures;
    h.serverName = [&session] { return session.serverName; };
    h.myName = [&session] { return session.myName; };
    h.settings = [&p] {
        const SettingsStore &s = p.settings;
        room::RoomLoadSettings r;
        r.debug = s.checked(Setting::RunInDebugMode);
        r.askDlWavs = s.checked(Setting::AskDLWavs);
        r.dlWavs = s.checked(Setting::DLWavs);
        r.askDlMidis = s.checked(Setting::AskDLMidis);
        r.dlMidis = s.checked(Setting::DLMidis);
        r.askDlMovies = s.checked(Setting::AskDLMovies);
        r.dlMovies = s.checked(Setting::DLMovies);
        r.playMovies = s.checked(Setting::PlayMovies);
        return r;
    };
    h.askYesNo = [&p](const QString &question) { return askYesNo(p, question); };
    h.requestMedia = [&p](const QByteArray &file) { requestRoomMedia(p, file); };
    h.showViewAvsButton = [&p](bool propRoom) {
        shell::ui::Form1 *main = p.windows ? p.windows->form1() : nullptr;
        if (QWidget *button = main ? main->control<QWidget>("ViewAVsButton") : nullptr)
            button->setVisible(propRoom);
    };
    h.resetSpotAnimation = [&p](int spot) { p.spots->spotTimer(spot) = 0; };
    h.resetSelectedRoomAv = [&p] {
        if (p.ownAv)
            p.ownAv->roomAvIndex = 0; // the strip starts again from the new room's first AV
    };
    h.playWav = [&p](const QString &path) { p.output.playWav(path); };
    h.playMidi = [&p](const QString &path) { p.output.playMidi(path); };
    h.stopMidi = [&p] { p.output.stopMidi(); };
    h.setMoviePlaying = [&p](bool on) { p.player->setMoviePlaying(on); };
    h.videoStartCountdown = [&p](int ticks) { setVideoCountdown(p, true, ticks); };
    h.webSpots = p.webSpots.get();
    h.hideWebSpots = [&p] { p.webViews->hideAll(); };
    h.roomBuilt = [&p] { p.scripts->roomBuilt(); };
    h.runArrivalScript = [&p](const QByteArray &text, const QByteArray &a, const QByteArray &b) {
        p.scripts->runClientScript(text, a, b, {});
    };
    h.roomScriptFlags = [&p, &session](bool ready, bool pending) {
        session.roomScriptReady = ready;
        setRoomScriptPending(p, pending);
    };
    h.requestRedraw = [&p] { showRoomPictures(p); };
    h.soundsPanelHeight = [&p](int height) { setSoundsPanelHeight(p, height); };
    p.loader = std::make_unique<room::RoomLoader>(std::move(h));
}

void makeLinks(ClientParts &p)
{
    room::LinkHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.session = &p.core->session();
    h.users = &p.users;
    h.room = &p.room;
    h.openExternal = [](const QByteArray &url) { QDesktopServices::openUrl(QUrl::fromEncoded(url)); };
    h.setSpotState = [&p](int spot, int state) { p.spots->setSpotState(spot, state); };
    h.webLink = [&p](int n, const QByteArray &address) { p.webSpots->link(n, address); };
    h.serverChange = [&p](QByteArrayView link) { p.links->dispatchUrl(link); };
    h.videoCountdown = [&p](bool start, int ticks) { setVideoCountdown(p, start, ticks); };
    h.askYesNo = [&p](const QString &question) { return askYesNo(p, question); };
    p.roomLinks = std::make_unique<room::LinkDispatcher>(std::move(h), *p.roomChange);
}

void makeRoomDefTags(ClientParts &p)
{
    connection::RoomDefHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.users = &p.users;
    h.local = &p.local;
    h.room = &p.room;
    h.media = &p.media;
    h.debugMode = [&p] { return p.settings.checked(Setting::RunInDebugMode); };
    h.requestRedraw = [&p] { showRoomPictures(p); };
    h.loadRoom = [&p] { loadRoom(p); };
    h.transferStatus = [&p](const QByteArray &text) { p.transferDisplay->setStatus(text); };
    h.setSpotStateFromServer = [&p](int spot, int state) { p.spots->setSpotStateFromServer(spot, state); };
    scripting::HostServices *hs = p.scriptServices.get();
    h.setSpotsLocally = [hs](QByteArrayView list) { scripting::setSpotsLocally(*hs, list); };
    h.setSpotDelaysLocally = [hs](QByteArrayView list) { scripting::setSpotDelaysLocally(*hs, list); };
    h.clearUserSprite = [hs](int picture, QByteArrayView user) { scripting::clearUserSprite(*hs, picture, user); };
    h.clearUserSprites = [hs](QByteArrayView user) { scripting::clearUserSprites(*hs, user); };
    h.soundSettings = [&p] {
        const SettingsStore &s = p.settings;
        connection::SoundSettings r;
        r.playWavs = s.checked(Setting::PlayWavs);
        r.askDlWavs = s.checked(Setting::AskDLWavs);
        r.dlWavs = s.checked(Setting::DLWavs);
        r.playMidis = s.checked(Setting::PlayMidis);
        r.askDlMidis = s.checked(Setting::AskDLMidis);
        r.dlMidis = s.checked(Setting::DLMidis);
        return r;
    };
    h.playWav = [&p](const QString &path) { p.output.playWav(path); };
    h.playMidi = [&p](const QString &path) { p.output.playMidi(path); };
    h.stopMidi = [&p] { p.output.stopMidi(); };
    h.requestMedia = [&p](const QByteArray &file, connection::MediaKind) { requestRoomMedia(p, file); };
    h.askYesNo = [&p](const QString &question) { return askYesNo(p, question); };
    p.roomDefs = std::make_unique<connection::RoomDefTags>(p.core->session(), std::move(h));
    p.roomDefs->install(p.core->dispatcher());
}

void makeScriptRoomView(ClientParts &p)
{
    // The script library's room view; the host's routines call it on the main thread.
    ScriptRoomView::Parts v;
    v.spots = p.spots.get();
    v.links = p.roomLinks.get();
    v.output = &p.output;
    v.webSpots = p.webSpots.get();
    v.frame = &p.frame;
    v.pointer = &p.pointer;
    v.ownAv = [&p] { return p.ownAv.get(); };
    v.escapePressed = [&p] { return p.local.escapePressed; };
    v.appendPlainLogLine = [&p](const QByteArray &text) { appendPlainLogLine(p, text); };
    p.scriptView = std::make_unique<ScriptRoomView>(std::move(v));
    p.scriptServices->room = p.scriptView.get();
}

} // namespace

void setVideoCountdown(ClientParts &p, bool start, int ticks)
{
    connection::TickRequests &t = p.core->tickRequests();
    (start ? t.videoStartCountdown : t.videoStopCountdown) = ticks;
}

void setRoomScriptPending(ClientParts &p, bool pending)
{
    connection::TickRequests &t = p.core->tickRequests();
    t.roomScriptLoadPending = pending;
    t.roomScriptName = p.room.script();
    t.roomName = p.room.name();
}

void setSoundsPanelHeight(ClientParts &p, int height)
{
    if (p.logForm)
        p.logForm->setSoundsPanelHeight(height);
}

void requestRoomMedia(ClientParts &p, const QByteArray &file)
{
    const connection::SessionState &s = p.core->session();
    const auto url = room::mediaAddress(s.mediaBaseUrl, s.serverAddress, s.mediaPort, file);
    if (!url) {
        p.chatLog.addChatLine("Error getting : " + file);
        return;
    }
    p.downloads->get(*url, room::kindOfName(file), file);
}

// The loader and the download completion paint into their own pictures; the frame takes a copy.
void showRoomPictures(ClientParts &p)
{
    room::FrameComposer &frame = p.frame;
    frame.setRoomShown();
    if (!p.pictures.roomImage.isNull())
        frame.setRoomImage(p.pictures.roomImage);
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        if (!p.pictures.spotImages[static_cast<std::size_t>(i)].isNull())
            frame.setSpotImage(i, p.pictures.spotImages[static_cast<std::size_t>(i)]);
    }
    frame.requestRedraw();
}

void playChime(ClientParts &p, const QByteArray &file)
{
    if (!p.settings.checked(Setting::EnableChimesCheckBox) || p.player->moviePlaying())
        return;
    const QString path = paths::findNoCase(QDir::currentPath(), QString::fromLatin1(file));
    if (QFileInfo(path).isFile())
        p.output.playMidi(path);
}

int myNameY(const ClientParts &p)
{
    const connection::RoomUsers &users = p.users;
    const int me = users.myUserIndex();
    if (me < 0 || me > users.lastUserIndex() || me >= connection::kMaxRoomUsers)
        return 80;
    return users[me].av.props[0].anchor(avatars::Anchor::NameY);
}

void appendPlainLogLine(ClientParts &p, const QByteArray &text)
{
    p.chatLog.addPlainLine(text);
}

void installRooms(ClientParts &p)
{
    makeMediaPlayer(p);
    makeSpotStates(p);
    makeWebSpots(p);
    makeLoader(p);
    makeLinks(p);
    makeRoomDefTags(p);
    p.steps = std::make_unique<room::StepSequencer>([&p] {
        return room::Generations{p.core->session().connectGeneration, p.roomGeneration};
    });
    makeScriptRoomView(p);
}

} // namespace qo::app
