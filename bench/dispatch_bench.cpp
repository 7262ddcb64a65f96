// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessServerLine on a full room: 24 users, mixed talk, moves and AV-state lines, the chat log
// writer into a headless sink, no event scripts. A second figure is "[AV FRAMES ]" with cached
// props, where the prop file reads and write-backs dominate.
#include "avatars/record_file.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/field_length.h"
#include "connection/line_dispatcher.h"
#include "connection/own_avatar.h"
#include "connection/presence_services.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "connection/room_media.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/script_capture.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "connection/speech.h"
#include "connection/staff_powers.h"
#include "connection/tick_requests.h"
#include "shell/chat_log_writer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QList>
#include <QTemporaryDir>

using namespace qo::connection;

namespace {

// The log window counts spans; nothing else is reached (MP3 requests find no folder).
struct CountingSink : qo::shell::ChatLogSink, qo::shell::ChatLogHost {
    // Adding up the span counts makes the result depend on each line the writer produced, without
    // keeping the lines.
    void appendLogLine(const qo::shell::LogLine &line) override { spans += line.spans.size(); }
    void scrollLogToEnd() override {}
    // The host hands itself out as the window, so the writer's output comes back to appendLogLine
    // on the same object.
    qo::shell::ChatLogSink *logWindow() override { return this; }
    bool closing() const override { return false; }
    void debugCopy(const QByteArray &) override {}
    QList<qo::shell::FriendColour> friendColours() override { return {}; }
    QStringList mp3Folders() override { return {}; }
    void playSong(const QString &) override {}
    bool sendRoomSpeech(const QByteArray &) override { return false; }
    void gameScored(qo::shell::QuizGame) override {}
    // The sum is never reset: it runs on over all passes, together with anything logged while the
    // room was being filled.
    qsizetype spans = 0;
};

// Everything around the tags that the figures leave out: no scripts, sends, windows, media or
// voice; waits run at once.
struct Quiet final : qo::LineSender, ScriptHost, qo::Timers, RoomView, RoomMedia, OwnAvatar, StaffPowers, Speech,
                     ScriptCapture, PresenceServices, qo::Prompts {
    // Callers see each send succeed, so no failure path enters the figures.
    bool sendLine(QByteArrayView, QByteArrayView, QString * = nullptr) override { return true; }
    void runClientScript(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    bool runClientScriptFile(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override
    {
        return false;
    }
    void runRoomScript(int, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)>) override {}
    void clearNamedGlobals() override {}
    // The callback runs before this call returns, whatever the delay, so work that would have
    // waited is counted in the line that asked for it.
    void after(int, std::function<void()> fn) override { fn(); }
    std::uint32_t now() const override { return 0; }
    QByteArray wallTime() const override { return "12:00:00"; }
    QDate today() const override { return QDate(2026, 1, 2); }
    void requestRedraw() override {}
    void setFrameReady() override {}
    void clearViewImages() override {}
    void clearAvWorkImage() override {}
    void hidePropsPanel() override {}
    void setDimming(int) override {}
    void setSpotStateLocally(int, int) override {}
    void stopRoomMedia() override {}
    void chime(const QByteArray &) override {}
    void playWav(const QString &) override {}
    void playMidi(const QString &) override {}
    void stopMidi() override {}
    void requestMedia(const QByteArray &, MediaKind) override {}
    void sendAvChange() override {}
    // The answer stays false even after setLocalAvChanged(true), since the setter keeps nothing.
    bool localAvChanged() const override { return false; }
    void setLocalAvChanged(bool) override {}
    void goNaked() override {}
    void wearAvMacroSlot(int) override {}
    bool putPropsInSet() override { return true; }
    void scanForMissingProps() override {}
    bool empowered() const override { return false; }
    void sendRepowerUp() override {}
    void speak(const QByteArray &) override {}
    QByteArray spokenName(const QByteArray &name) override { return name; }
    bool capturing() override { return false; }
    void clearEditor() override {}
    void addEditorLine(const QByteArray &) override {}
    void followServerLink(const QByteArray &) override {}
    void setSavedUserName(const QByteArray &) override {}
    QByteArray newPropId() override { return "BENCHID"; }
    bool askYesNo(const QString &) override { return false; }
    std::optional<QByteArray> askText(const QByteArray &, const QByteArray &, bool, const QByteArray &) override
    {
        return std::nullopt;
    }
    std::optional<QString> askSavePath(const QString &, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> askOpenPath(const QString &, const QString &, const QString &) override { return std::nullopt; }
    void showMessage(const QString &) override {}
};

// Puts the sender's byte count, as one length character, in front of the name, so the tag's start
// can be found without a separator. For "User3" the character is the one for 5, followed by
// "User3", the tag and the payload.
QByteArray frame(const QByteArray &sender, const char *tag, const QByteArray &payload)
{
    return "[SERVER]" + QByteArray(1, fieldLengthChar(int(sender.size()))) + sender + tag + payload;
}

// A client wired up for the presence tags with its room already full. Members are initialised in
// the order they are declared, so the settings and sink must stay above the writer, and all that
// the context takes must stay above the context. Moving a member can hand an unconstructed object
// to another.
struct Room {
    QTemporaryDir dir;
    SessionState session;
    CountingSink sink;
    qo::SettingsStore settings; // PlayMP3S on by default
    qo::shell::ChatLogWriter writer{settings, sink};
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    Quiet quiet;
    TickRequests tick;
    ClientContext ctx{session, users, local, room, quiet, writer, quiet, settings, quiet, tick};
    RoomChange change{ctx, quiet, quiet};
    LineDispatcher dispatcher{ctx};
    // Held by pointer because the tags are built in the constructor's body, once the names are set
    // and the folder paths worked out.
    std::unique_ptr<PresenceTags> tags;

    Room()
    {
        // The client's own name is also the first one the loop below brings in, so one of the
        // users is the client itself and the others are strangers. Both the session and the user
        // list get the name before any line is processed.
        session.myName = "User0";
        users.myName = session.myName;
        const QString cache = dir.filePath("Cache");
        tags = std::make_unique<PresenceTags>(ctx, quiet, quiet, change, quiet, quiet, quiet, quiet, quiet, quiet,
                                              PresenceFolders{dir.path(), cache, dir.filePath("blobs")});
        // The handlers must be in place before the loop below, because the users enter the room
        // through the dispatcher too.
        tags->install(dispatcher);
        // avFramesCached writes its prop files into this folder straight after construction, so it
        // has to exist by then.
        QDir().mkpath(cache);
        // The room is filled with ordinary server lines instead of by setting fields, so the
        // users' records are in the state the tags leave them in. User 3 arrives with the payload
        // "1,id3".
        for (int i = 0; i < kMaxRoomUsers; ++i)
            dispatcher.processServerLine(frame("User" + QByteArray::number(i), "[USERINROOM]", "1,id" + QByteArray::number(i)));
    }
};

// Eight lines for each user, so 192 for a room of 24. The positions differ per user, from "0,0"
// for User0 to "920,460" for User23. The speech carries a room reference and a web address among
// plain words, and each BRB is followed by its UNBRB, so a pass does not end with users marked
// away by these lines.
QList<QByteArray> mixedLines()
{
    QList<QByteArray> lines;
    for (int i = 0; i < kMaxRoomUsers; ++i) {
        const QByteArray u = "User" + QByteArray::number(i);
        lines << frame(u, "[ROOMSPEACH]", "hello everyone, see rm:5 and http://a.example today")
              << frame(u, "[MOVE TO XY]", QByteArray::number(40 * i) + "," + QByteArray::number(20 * i))
              << frame(u, "[FLIP ON   ]", {}) << frame(u, "[SCALE     ]", "127")
              << frame(u, "[SET TALKXY]", " 66,52") << frame(u, "[SET MY Z  ]", "12")
              << frame(u, "[BRB       ]", {}) << frame(u, "[UNBRB     ]", {});
    }
    return lines;
}

void dispatchMixed(benchmark::State &state)
{
    Room room;
    // Built once outside the loop, so only the dispatching is timed.
    const QList<QByteArray> lines = mixedLines();
    for (auto _ : state) {
        for (const QByteArray &l : lines)
            room.dispatcher.processServerLine(l);
        // lastUserIndex is an index and not a count, hence the "<=". Without the reset the
        // balloons of one pass would still be counted in the next, and later passes would not
        // start from the same state as the first.
        for (int i = 0; i <= room.users.lastUserIndex(); ++i)
            room.users[i].balloonCount = 0; // the frame composition would have shown them
    }
    // Items are server lines, so the reported rate is lines per second over the whole mix.
    state.SetItemsProcessed(state.iterations() * lines.size());
    benchmark::DoNotOptimize(room.sink.spans);
}
BENCHMARK(dispatchMixed);

// Times one line that names four props already on disk. The room's constructor has made the cache
// folder and brought in User3, the sender used here.
void avFramesCached(benchmark::State &state)
{
    Room room;
    // The list grows to "N005CACHED1|CACHED2|CACHED3|CACHED4|": each ID is closed by a bar, the
    // last one included.
    QByteArray list = "N005";
    for (int k = 1; k <= 4; ++k) {
        const QByteArray id = "CACHED" + QByteArray::number(k);
        qo::avatars::PropRec p;
        p.setId(id);
        // The file is written to the path that cachePath gives for the ID, within the cache folder
        // the tags were given, so the lookup finds it there. The ID must be one that yields a
        // path, as the result is used without a test.
        qo::avatars::writePropFile(*qo::avatars::cachePath(id, ".prp", room.dir.filePath("Cache")), p, nullptr);
        list += id + "|";
    }
    const QByteArray line = frame("User3", "[AV FRAMES ]", list);
    for (auto _ : state)
        room.dispatcher.processServerLine(line);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(avFramesCached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
