// SPDX-License-Identifier: GPL-3.0-or-later
// Speech, whisper, page, log, mouse, wait and data routines of the script library.
#include "scripting/speech_routines.h"

#include "connection/field_length.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

#include <chrono>

namespace qo::scripting {

QByteArray roomScriptLogText(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return out;
}

void sendTextToLog(HostServices &s, QByteArrayView text, const LinkOrigin &origin)
{
    if (origin.roomRun)
        s.roomView().appendRoomScriptLogLine(roomScriptLogText(text));
    else
        s.roomView().appendPlainLogLine(text.toByteArray());
}

bool setScale(HostServices &s, int scale, QString *error)
{
    return s.send("[SCALE     ]", QByteArray::number(scale), error);
}

namespace {

using namespace std::chrono_literals;

QByteArray num(qint64 v) { return QByteArray::number(v); }

// The pause after a spoofed balloon, in the run's sleep; a cancel ends the run.
constexpr auto kSpoofPause = 250ms;

void rTalk(const ScriptEnv &e, QByteArray text) { sendOrRaise(e.services(), "[ROOMSPEACH]", text); }
void rRoomTalk(const ScriptEnv &e, QByteArray text) { sendOrRaise(e.services(), "[ROOM CHAT ]", text); }

// The spoofs ignore a failed write: the server decides what a spoof shows, and receivers name the
// real speaker. The pause stays on the script thread.
void spoof(const ScriptEnv &e, QByteArray payload)
{
    const bool handed = e.onMain([payload](HostServices &s) { s.send("[ROOMSPEACH]", payload); });
    if (!handed || !e.sleep(kSpoofPause))
        throw script::HostError("Cancelled");
}

void rSpoof(const ScriptEnv &e, QByteArray user, QByteArray speech) { spoof(e, '|' + user + '|' + speech); }
void rSpoofM(const ScriptEnv &e, int x, int y, QByteArray speech)
{
    spoof(e, '@' + num(x) + ',' + num(y) + '@' + speech);
}

// A balloon of mine that only this client shows, and its log line.
void rSpoofL(const ScriptEnv &e, int x, int y, QByteArray speech)
{
    HostServices &s = e.services();
    if (!speech.startsWith(';'))
        speech = '@' + num(x) + ',' + num(y) + '@' + speech;
    // Without a slot of mine (-1 before my arrival) there is no balloon to store.
    connection::RoomUserRec *me = s.users ? s.users->at(s.users->myUserIndex()) : nullptr;
    if (me && me->balloonCount >= 0 && me->balloonCount < connection::kBalloonSlots) {
        me->setBalloon(me->balloonCount, QByteArrayView(speech).first(std::min<qsizetype>(speech.size(), 254)));
        me->balloonKinds[std::size_t(me->balloonCount)] = 0;
        ++me->balloonCount;
    }
    s.chatLine("      " + (s.session ? s.session->myName : QByteArray()) + ": " + speech);
}

// A name longer than a length character can code is not sent: the receiver would misread it.
void rWhisperTo(const ScriptEnv &e, QByteArray name, QByteArray text)
{
    if (const auto field = connection::lengthCodedField(name))
        sendOrRaise(e.services(), "[WHISPER TO]", *field + text);
}

void rPage(const ScriptEnv &e, QByteArray text)
{
    if (e.services().connected())
        sendOrRaise(e.services(), "[PAGE      ]", text);
}

void rSendData(const ScriptEnv &e, QByteArray data) { sendOrRaise(e.services(), "[SEND DATA ]", data); }
void rSendTextToLog(const ScriptEnv &e, QByteArray text) { sendTextToLog(e.services(), text, e.linkOrigin()); }
int rGetMouseX(const ScriptEnv &e) { return e.services().roomView().mouseX(); }
int rGetMouseY(const ScriptEnv &e) { return e.services().roomView().mouseY(); }
bool rEscapeWasPressed(const ScriptEnv &e) { return e.services().roomView().escapePressed(); }

void scaleOrRaise(HostServices &s, int scale)
{
    QString error;
    if (!setScale(s, scale, &error))
        raiseUnsent(error);
}

void rSetScale(const ScriptEnv &e, int scale) { scaleOrRaise(e.services(), scale); }

// Each scale is handed to the main thread alone; the pauses stay on the script thread.
void rPopin(const ScriptEnv &e)
{
    for (int k = 1; k <= 16; ++k) {
        if (!e.onMain([k](HostServices &s) { scaleOrRaise(s, 8 * k - 1); }) || !e.sleep(200ms))
            throw script::HostError("Cancelled");
    }
    if (!e.onMain([](HostServices &s) { scaleOrRaise(s, 127); }))
        throw script::HostError("Cancelled");
}

void rPauseFor(const ScriptEnv &e, qint64 ms)
{
    if (ms > 0 && !e.sleep(std::chrono::milliseconds(ms)))
        throw script::HostError("Cancelled");
}

constexpr auto L1 = Library::List1;
constexpr auto L2 = Library::List2;

constexpr RoutineRow kRows[] = {
    onMain<&rSendData>("Procedure SendData(S : String)", L2),
    onMain<&rSendTextToLog>("Procedure SendTextToLog(S : String)", L1),
    onMain<&rGetMouseX>("Function GetMouseX : Integer", L1),
    onMain<&rGetMouseY>("Function GetMouseY : Integer", L1),
    onMain<&rEscapeWasPressed>("Function EscapeWasPressed : Boolean", L1),
    onMain<&rSetScale>("Procedure SetScale(I : Integer)", L1),
    onScript<&rPopin>("Procedure popin", L1),
    onScript<&rPauseFor>("Procedure PauseFor(ms : Cardinal)", L1),
    onMain<&rTalk>("Procedure Talk(S : string)", L1),
    onMain<&rRoomTalk>("Procedure RoomTalk(S : string)", L1),
    onScript<&rSpoof>("Procedure Spoof(User, Speach : String)", L1),
    onScript<&rSpoofM>("Procedure SpoofM(X,Y : Integer ;Speach : String)", L1),
    onMain<&rSpoofL>("Procedure SpoofL(X,Y : Integer ;Speach : String)", L1),
    onMain<&rWhisperTo>("Procedure WHISPERTO(UsersName, S: String)", L1),
    onMain<&rPage>("Procedure Page(S : String)", L1),
};

} // namespace

std::span<const RoutineRow> speechRoutines() { return kRows; }

} // namespace qo::scripting
