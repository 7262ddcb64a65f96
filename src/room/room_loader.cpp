// SPDX-License-Identifier: GPL-3.0-or-later
// LoadRoom and its picture rules.
#include "room/room_loader.h"

#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/frame_composer.h"
#include "room/http_downloads.h"
#include "room/media_player.h"
#include "room/room_history.h"
#include "room/room_windows.h"
#include "room/web_spots.h"
#include "scripting/room_script_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::room {

using connection::RoomFlag;
using connection::RoomRec;
using connection::SpotByte;
using connection::WebCoord;

// Carries out one room load in a fixed order. loadRoom copies the settings, empties the per-load
// name sets and runs the steps for pictures, media, sound, movie, script and web spots. A step
// reads its name from the room record, looks for the file in the server's media folder, and uses
// it or asks for it through request(). Pictures are drawn into m_pictures and reach the frame near
// the end, in one hand-over. A yes/no question runs an event loop in the middle of a load, so the
// steps that ask check sameRoom() again before they go on.
RoomLoadSettings RoomLoadSettings::of(const SettingsStore &s)
{
    RoomLoadSettings r;
    r.debug = s.checked(Setting::RunInDebugMode);
    r.askDlWavs = s.checked(Setting::AskDLWavs);
    r.dlWavs = s.checked(Setting::DLWavs);
    r.askDlMidis = s.checked(Setting::AskDLMidis);
    r.dlMidis = s.checked(Setting::DLMidis);
    r.askDlMovies = s.checked(Setting::AskDLMovies);
    r.dlMovies = s.checked(Setting::DLMovies);
    r.playMovies = s.checked(Setting::PlayMovies);
    return r;
}

// Script and room name are copied at the time of the call, so the room record must already hold
// the room meant. A call with `pending` false still refreshes both names; loadRoom uses it to
// withdraw a compile left over from the room before.
void requestRoomScriptLoad(connection::ClientContext &ctx, bool pending)
{
    connection::TickRequests &t = ctx.tick;
    t.roomScriptLoadPending = pending;
    t.roomScriptName = ctx.room.script();
    t.roomName = ctx.room.name();
}

RoomLoader::RoomLoader(connection::ClientContext &ctx, RoomMediaPlayer &player, MediaRequests &requests,
                       RoomPictures &pictures, FrameComposer &frame, RoomHistory &history, WebSpots &webSpots,
                       Prompts &prompts, RoomWindows &windows)
    : m_ctx(ctx),
      m_player(player),
      m_requests(requests),
      m_pictures(pictures),
      m_frame(frame),
      m_history(history),
      m_webSpots(webSpots),
      m_prompts(prompts),
      m_windows(windows)
{
}

void RoomLoader::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

QString RoomLoader::mediaFolder() const
{
    return connection::mediaFolderPath(m_ctx.session.serverName);
}

// Names come from the room record and become file names, so they pass pathInFolder first. A
// refusal is reported here; callers get nullopt and just skip the file.
std::optional<QString> RoomLoader::mediaPath(const QByteArray &name)
{
    auto p = paths::pathInFolder(mediaFolder(), QByteArrayView(name));
    if (!p)
        chat("Refused media file name: " + name);
    return p;
}

bool RoomLoader::sameRoom() const
{
    return m_ctx.room.uid() == m_loadingUid && m_generation == m_loading;
}

// Gives false without a prompt for a name already asked about, even when the first answer was yes:
// the caller of that first question has then made the request itself. Case is ignored, so
// "Bell.wav" and "bell.WAV" are one question.
bool RoomLoader::ask(const QString &question, const QByteArray &name)
{
    const QByteArray key = name.toLower();
    if (m_asked.contains(key))
        return false;
    m_asked.insert(key);
    return m_prompts.askYesNo(question);
}

// A file used in several places, as background and as spot picture for example, gives one chat
// line and one request. The lower-cased key is for the comparison only; requestMedia gets the name
// as the room spells it.
void RoomLoader::request(const QByteArray &name, const QByteArray &line)
{
    const QByteArray key = name.toLower();
    if (m_requested.contains(key))
        return;
    m_requested.insert(key);
    chat(line);
    m_requests.requestMedia(name);
}

namespace {
// An empty file fails here but still exists, so the picture steps neither load nor request it.
bool existsNonEmpty(const QString &path)
{
    const QFileInfo i(path);
    return i.isFile() && i.size() > 0;
}
// "0" stands for no file in a room record. The comparison is exact, with no trimming.
QByteArray cleared(QByteArray name)
{
    return name == "0" ? QByteArray() : name;
}
} // namespace

// The room record, server name and connect generation must already be those of the new room, since
// the steps read them straight from the context.
void RoomLoader::loadRoom()
{
    RoomRec &room = m_ctx.room;
    const std::uint32_t started = m_ctx.timers.now();
    m_settings = RoomLoadSettings::of(m_ctx.settings);
    m_asked.clear();
    m_requested.clear();
    m_loadingUid = room.uid();
    m_loading = ++m_generation;
    // Web spots follow a room load: the connected server's own network stays reachable.
    m_webSpots.setServerHost(m_ctx.session.serverAddress);
    m_windows.roomBuilt();

    // Whatever state the record held is overwritten, so loading the same room again also puts its
    // spots back to their defaults.
    for (int i = 1; i <= connection::kSpotCount; ++i)
        room.setSpotByte(i, SpotByte::State, room.spotByte(i, SpotByte::DefaultState));
    m_frame.animator().reset();
    background();
    m_windows.resetSelectedRoomAv();
    spotPictures();
    // A question of the steps below runs an event loop: a room that changed meanwhile is the new
    // load's business, and this one stops.
    spotMedia();
    // Stopping here or at the two later checks leaves out caption, history and showIn, so an
    // abandoned load adds no history entry.
    if (!sameRoom())
        return;
    roomAvStrip();
    arrivalSound();
    if (!sameRoom())
        return;
    movie();
    if (!sameRoom())
        return;
    // The height follows the movie name alone: it is 128 even when playing movies is switched off.
    m_windows.setSoundsPanelHeight(room.movie().isEmpty() ? 92 : 128);
    // Both marks are taken back before script() removes the old file and requests the new one, so
    // the tick does not try to compile in between.
    m_ctx.session.roomScriptReady = false;
    requestRoomScriptLoad(m_ctx, false);
    script();
    webSpots();
    m_windows.setCaption(text::fromWire(m_windows.captionPrefix() + m_ctx.session.serverName + " - " + room.name()));
    // After back() this restores the count: with 5 rooms it returns entry 4 and leaves 3, and the
    // arrival makes it 4.
    m_history.arrived(room.name(), m_ctx.session.connectGeneration);
    m_pictures.showIn(m_frame);
    // The time includes any wait for the user's answers.
    if (debug())
        chat("Processed The Room Rec In: " + QByteArray::number(m_ctx.timers.now() - started) + "ms.");
}

// Works by replacement: black, then DefaultRoom.jpg from the current directory, then the room's
// own image. A stage that fails leaves the one before it, so a room whose image is still to be
// downloaded shows the default.
void RoomLoader::background()
{
    RoomRec &room = m_ctx.room;
    m_pictures.clearRoomImage();
    const QString fallback = QDir::currentPath() + "/DefaultRoom.jpg";
    if (QFileInfo::exists(fallback)) {
        QImage img;
        if (img.load(fallback))
            m_pictures.roomImage = img.convertToFormat(QImage::Format_ARGB32);
        else
            chat("Room Rec - DefaultRoom.jpg Load Error: not a picture");
    }
    const QByteArray image = room.image().trimmed();
    // Written back so that later readers of the record get the trimmed name.
    room.setImage(image);
    if (image.isEmpty())
        return;
    const auto path = mediaPath(image);
    if (!path)
        return;
    if (existsNonEmpty(*path)) {
        QImage img;
        if (!img.load(*path)) {
            chat("Room Rec - Room Image Load Error: " + image + " is not a picture");
            return;
        }
        m_pictures.roomImage = img.convertToFormat(QImage::Format_ARGB32);
        if (debug())
            chat("Room image loaded");
    } else if (!QFileInfo::exists(*path)) {
        request(image, "Requesting image: " + image);
    }
}

void RoomLoader::spotPictures()
{
    RoomRec &room = m_ctx.room;
    const QString folder = mediaFolder();
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        const QByteArray name = cleared(room.imageName(i));
        // The record is changed too, so later readers see an empty name instead of "0".
        room.setImageName(i, name);
        if (name.isEmpty())
            continue;
        const auto path = mediaPath(name);
        if (!path)
            continue;
        if (existsNonEmpty(*path)) {
            m_pictures.loadSpotImage(i, folder, name, m_ctx.chat);
            if (debug())
                chat("Room image loaded");
        } else if (!QFileInfo::exists(*path)) {
            request(name, "Requesting spot image: " + name);
        }
    }
}

// Only fetches what is missing; nothing is played here. A refused name or a file already on disk
// skips that entry and the loop goes on.
void RoomLoader::spotMedia()
{
    RoomRec &room = m_ctx.room;
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        QByteArray name = cleared(room.mediaName(i));
        room.setMediaName(i, name);
        // Trimmed for this step only; the record keeps the name with its spaces.
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        const auto path = mediaPath(name);
        if (!path || QFileInfo::exists(*path))
            continue;
        // While the question is ticked its answer decides; the download box alone otherwise.
        bool fetch = m_settings.dlWavs;
        if (m_settings.askDlWavs) {
            // Two entries can name one file. The first answer covers both, so the second is passed
            // over.
            if (m_asked.contains(name.toLower()))
                continue;
            fetch = ask("Do you want to download: " + text::fromWire(name) + "?", name);
            if (!sameRoom())
                return;
        }
        if (fetch)
            request(name, "Requesting spot Media: " + name);
    }
}

// The strip is blacked first, so an AV whose prop is not cached yet leaves its cell black while
// the prop is requested.
void RoomLoader::roomAvStrip()
{
    RoomRec &room = m_ctx.room;
    m_pictures.clearStrip();
    m_windows.showViewAvsButton(room.flag(RoomFlag::PropRoom));
    const QString cache = QDir::currentPath() + '/' + names::kCacheDir;
    for (int i = 1; i <= room.avCount(); ++i) {
        const QByteArray id = room.roomAvPropId(i, 1);
        if (id.isEmpty())
            continue;
        // Checked before reading, because a refused ID would otherwise look like a missing prop
        // and be requested from the server below.
        if (!avatars::cachePath(id, ".prp", cache)) {
            chat("Refused prop ID as a file name: " + id);
            continue;
        }
        QString error;
        // Missing and unreadable cache files are treated alike: the prop is requested, and the
        // error text is not shown.
        if (auto prop = avatars::readCachedProp(id, &error, cache))
            m_pictures.drawStripCell(i, *prop);
        else
            m_ctx.sender.sendLine("[SNDPRPTOME]", "Prop Room Prop|||-1," + id);
    }
}

void RoomLoader::arrivalSound()
{
    RoomRec &room = m_ctx.room;
    QByteArray name = room.enterSound().trimmed();
    if (debug())
        chat("Arrival Sound = " + QFileInfo(text::fromWire(name)).fileName().toLower().toLatin1());
    if (name == "0") {
        room.setEnterSound({});
        name.clear();
    }
    if (name.isEmpty())
        return;
    // The extension keeps its dot: "Bell.WAV" gives ".wav". A name without a dot gives an empty
    // one and ends the step below.
    const QByteArray ext = name.lastIndexOf('.') >= 0 ? name.sliced(name.lastIndexOf('.')).toLower() : QByteArray();
    if (debug())
        chat("Arrival Sound ext= " + ext);
    const bool wav = ext == ".wav", mid = ext == ".mid";
    if (!wav && !mid)
        return;
    const bool askBox = wav ? m_settings.askDlWavs : m_settings.askDlMidis;
    const bool dlBox = wav ? m_settings.dlWavs : m_settings.dlMidis;
    // With both boxes of this type off the sound is not played either, even when the file is on
    // disk.
    if (!askBox && !dlBox)
        return;
    const auto path = mediaPath(name);
    if (!path)
        return;
    if (QFileInfo(*path).isFile()) {
        if (wav) {
            m_player.playWav(*path);
            if (debug())
                chat("Wav loaded");
        } else {
            m_player.playMidi(*path);
            if (debug())
                chat("Midi loaded");
        }
        return;
    }
    bool fetch = dlBox;
    if (askBox) {
        // The answer replaces the download box: yes fetches even with that box off. A name already
        // asked about in spotMedia() gives false here, and its request, if agreed to, was made
        // there.
        fetch = ask((wav ? "Do you want to download the wav: " : "Do you want to download the midi: ")
                        + text::fromWire(name) + "?",
                    name);
        if (!sameRoom())
            return;
    }
    if (fetch)
        request(name, "Requesting sound: " + name);
}

void RoomLoader::movie()
{
    RoomRec &room = m_ctx.room;
    const QByteArray name = room.movie();
    if (name.isEmpty() || !m_settings.playMovies)
        return;
    // Set before the file is looked for, so it also holds while the movie is still to be
    // downloaded.
    m_player.setMoviePlaying(true);
    const auto path = mediaPath(name);
    if (!path)
        return;
    if (QFileInfo(*path).isFile()) {
        // Without the Vid flag a movie on disk starts no countdown and is not requested either.
        if (room.flag(RoomFlag::Vid)) {
            m_ctx.tick.videoStartCountdown = 10;
            if (debug())
                chat("Movie loaded");
        }
        return;
    }
    bool fetch = m_settings.dlMovies;
    if (m_settings.askDlMovies) {
        fetch = ask("Do you want to download " + text::fromWire(name) + "?", name);
        if (!sameRoom())
            return;
    }
    if (fetch)
        request(name, "Requesting movie: " + name);
}

// Without a script name the user's own ArriveRoom.pas, if there is one, runs at once during the
// load. With a name nothing runs here: the file is only requested, and compiling is left to the
// main tick.
void RoomLoader::script()
{
    RoomRec &room = m_ctx.room;
    const QByteArray name = room.script();
    if (name.isEmpty()) {
        QFile f(QDir::currentPath() + '/' + names::kScriptsDir + "/ArriveRoom.pas");
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            if (debug())
                chat("Executing Script: ArriveRoom.pas");
            m_ctx.scripts.runClientScript(f.readAll(), room.name(), m_ctx.session.myName, {});
        }
        return;
    }
    const QByteArray file = name + ".pas";
    const auto path = scripting::roomScriptPath(mediaFolder(), name, &m_ctx.chat);
    if (!path)
        return;
    // The script is always fetched afresh; the old copy goes first.
    if (QFileInfo::exists(*path) && !QFile::remove(*path))
        chat("Error Deleting Old Room Script(" + file + "): cannot delete");
    // Goes straight to m_requests, with no question and no once-per-load check. It is sent even
    // when the old copy could not be deleted.
    m_requests.requestMedia(file);
}

void RoomLoader::webSpots()
{
    RoomRec &room = m_ctx.room;
    if (!m_webSpots.webSpotsAllowed()) {
        m_webSpots.hideAll();
        return;
    }
    // Slots without a URL are passed on as well; nothing is filtered here.
    for (int k = 1; k <= connection::kWebSpotCount; ++k) {
        const QRect rect(room.webCoord(k, WebCoord::X), room.webCoord(k, WebCoord::Y), room.webCoord(k, WebCoord::W),
                         room.webCoord(k, WebCoord::H));
        m_webSpots.roomWebSpot(k, rect, room.webUrl(k));
    }
}

} // namespace qo::room
