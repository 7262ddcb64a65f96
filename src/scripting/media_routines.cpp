// SPDX-License-Identifier: GPL-3.0-or-later
// Link, room, media, dimming, web area and high-score routines; most call the room view's own
// routines or its media.
#include "scripting/media_routines.h"

#include "common/app_dir.h"
#include "common/file_names.h"
#include "connection/room_def_tags.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

#include <QFileInfo>

namespace qo::scripting {

bool requestHighScores(HostServices &s, QByteArrayView gameName, QString *error)
{
    // The payload is the bare game name. With no line sender, send() returns false without
    // touching *error, so a caller that shows the text should start with an empty one.
    return s.send("[SENDSCORES]", gameName, error);
}

bool setHighScores(HostServices &s, QByteArrayView gameName, QByteArrayView table, QString *error)
{
    // Three bars part the name from the table: the name "Chess" and the table "A" give
    // "Chess|||A". Both views are copied into owned bytes for the joining.
    return s.send("[SET SCORES]", gameName.toByteArray() + "|||" + table.toByteArray(), error);
}

QString roomMediaFolder(const HostServices &s)
{
    // Without a session the server name is empty, and the folder is still worked out from that.
    const QByteArray server = s.session ? s.session->serverName : QByteArray();
    // path() puts appDir in front when it is set; otherwise the result is relative to the current
    // directory.
    return s.path(QString::fromLatin1(names::kMediaDir) + '/' + QString::fromLatin1(connection::mediaFolderName(server)));
}

namespace {

// Upper end of the dimming range that rRoomBrightness accepts.
constexpr int kOpaque = 255;
// Web areas are numbered from 1 to this value.
constexpr int kWebAreas = 4;

void rGotoUrl(const ScriptEnv &e, QByteArray url) { e.services().roomView().dispatchUrl(url, e.linkOrigin()); }

void rGotoUrlNumber(const ScriptEnv &e, int n)
{
    HostServices &s = e.services();
    // The number is checked before url(n) reads the room's link table; without a room, or with a
    // number outside the table, nothing happens.
    if (s.currentRoom && n >= 1 && n <= connection::kRoomTableSize)
        s.roomView().dispatchUrl(s.currentRoom->url(n), e.linkOrigin());
}

void rGotoRoomNumber(const ScriptEnv &e, int room) { e.services().roomView().gotoRoomNumber(room); }

void rActivateBrowser(const ScriptEnv &e, int n, int x, int y, int w, int h, QByteArray url)
{
    // A width or height of zero or less is raised to 1, so the view is not handed an empty or
    // negative area.
    e.services().roomView().activateBrowser(n, x, y, std::max(w, 1), std::max(h, 1), url);
}

void rDeActivateBrowser(const ScriptEnv &e, int n)
{
    // Numbers outside 1..4 are ignored without a message.
    if (n >= 1 && n <= kWebAreas)
        e.services().roomMedia().deactivateBrowser(n);
}

void rStopVid(const ScriptEnv &e) { e.services().roomView().stopVideo(); }
void rStopMid(const ScriptEnv &e) { e.services().roomView().stopMidi(); }
void rStopWav(const ScriptEnv &e) { e.services().roomView().stopWav(); }

void rStartVideo(const ScriptEnv &e)
{
    HostServices &s = e.services();
    // Starts nothing when the room names no movie.
    if (s.currentRoom && !s.currentRoom->movie().isEmpty())
        s.roomMedia().startRoomVideo();
}

// Sends the name on as it is; no local file is looked up, unlike in rPlayWavLocal.
void rPlayWav(const ScriptEnv &e, QByteArray name) { sendOrRaise(e.services(), "[PLAY SOUND]", name); }
// Travels as room speech with a command in front: "a.mp3" is sent as ";PLAYMP3 a.mp3".
void rPlayMp3(const ScriptEnv &e, QByteArray name) { sendOrRaise(e.services(), "[ROOMSPEACH]", ";PLAYMP3 " + name); }
void rPlayRandomMp3(const ScriptEnv &e, QByteArray text) { e.services().roomMedia().sendRandomMp3(text); }

void rPlayMid(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    // A tune already playing here is stopped before the request for the new one goes out.
    if (s.roomMedia().midiPlaying())
        s.roomView().stopMidi();
    sendOrRaise(s, "[PLAY MIDI ]", name);
}

// A script names a file of the room media folder only: the validator refuses anything else.
std::optional<QString> mediaPath(HostServices &s, const QByteArray &name)
{
    // The result is empty when the name does not resolve to a path inside the media folder.
    auto path = paths::pathInFolder(roomMediaFolder(s), QByteArrayView(name));
    // The refusal is reported here once, so callers only have to test the result and stop.
    if (!path)
        s.chatLine("Media name refused: " + name);
    return path;
}

void rPlayWavLocal(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    // A refused name ends the routine without raising an error in the script.
    if (const auto path = mediaPath(s, name))
        s.roomMedia().playWavFile(*path);
}

void rDlButDontPlayMedia(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    const auto path = mediaPath(s, name);
    // Stops for a refused name and for a file that is already there. isFile() is false for a
    // directory, so a folder of that name does not count as present.
    if (!path || QFileInfo(*path).isFile())
        return;
    s.chatLine("Requesting image: " + name);
    // The request takes the plain name; the path served only to look for the file on disk.
    s.roomMedia().requestMedia(name);
}

// No chat text: the overlay and the redraw only.
void rRoomBrightness(const ScriptEnv &e, int level)
{
    HostServices &s = e.services();
    // Levels outside the range are clamped: -5 becomes 0 and 300 becomes 255.
    s.roomMedia().setDimming(std::clamp(level, 0, kOpaque));
    s.roomView().requestRedraw();
}

void rSetHighScores(const ScriptEnv &e, QByteArray name, QByteArray game)
{
    QString error;
    // Here `name` is the game's name and `game` is the score table, in the order setHighScores
    // expects. A line that was not written becomes an error in the calling script.
    if (!setHighScores(e.services(), name, game, &error))
        raiseUnsent(error);
}

void rRequestHighScores(const ScriptEnv &e, QByteArray name)
{
    QString error;
    // This only asks for the scores; the routine does not wait for an answer, and a script reads
    // the table separately through rReadHighScores.
    if (!requestHighScores(e.services(), name, &error))
        raiseUnsent(error);
}

// The game name is ignored: the client holds one score table, and its text is returned whatever
// name is passed.
QByteArray rReadHighScores(const ScriptEnv &e, QByteArray) { return e.services().highScores.toText(); }
QByteArray rGetHighScoresName(const ScriptEnv &e) { return e.services().highScores.title; }
void rClearHighScores(const ScriptEnv &e) { e.services().highScores.clear(); }

constexpr auto L1 = Library::List1;

// A handler's parameters follow its declaration in order and number. All rows use onMain, since
// the services reached here are main-thread objects.
constexpr RoutineRow kRows[] = {
    onMain<&rGotoUrl>("Procedure GotoURL(URL : String)", L1),
    onMain<&rGotoUrlNumber>("Procedure GotoURLNumber(Number : Word)", L1),
    onMain<&rGotoRoomNumber>("Procedure GotoRoomNumber(Room : Word)", L1),
    onMain<&rActivateBrowser>("Procedure ActivateBrowser(BrowserNumber,X,Y,W,H : Integer; URL : String)", L1),
    onMain<&rStopVid>("Procedure StopVid", L1),
    onMain<&rStopMid>("Procedure StopMid", L1),
    onMain<&rStopWav>("Procedure StopWAV", L1),
    onMain<&rSetHighScores>("Procedure SetHighScores(GameName, Game : String)", L1),
    onMain<&rRequestHighScores>("Procedure RequestHighScores(GameName : String)", L1),
    onMain<&rReadHighScores>("Function ReadHighScores(GameName : String): String", L1),
    onMain<&rGetHighScoresName>("Function GetHighScoresName : String", L1),
    onMain<&rClearHighScores>("Procedure ClearHighScores", L1),
    onMain<&rPlayWav>("Procedure PlayWAV(S:String)", L1),
    onMain<&rPlayWavLocal>("Procedure PlayWAVLocal(S:String)", L1),
    onMain<&rPlayMp3>("Procedure PlayMP3(S:String)", L1),
    onMain<&rPlayRandomMp3>("Procedure PlayRandomMp3(S:String)", L1),
    onMain<&rPlayMid>("Procedure PlayMid(S:String)", L1),
    onMain<&rStartVideo>("Procedure StartVideo", L1),
    onMain<&rDlButDontPlayMedia>("Procedure DlButDontPlayMedia(S:String)", L1),
    onMain<&rRoomBrightness>("Procedure RoomBrightness(I : Integer)", L1),
    onMain<&rDeActivateBrowser>("Procedure DeActivateBrowser(BrowserNumber : Integer)", L1),
};

} // namespace

// The span points at static data, so it may be kept.
std::span<const RoutineRow> mediaRoutines() { return kRows; }

} // namespace qo::scripting
