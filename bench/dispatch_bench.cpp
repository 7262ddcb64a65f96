// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessServerLine on a full room: 24 users, mixed talk, moves and AV-state lines, the chat log
// writer into a headless sink, no event scripts. A second figure is "[AV FRAMES ]" with cached
// props, where the prop file reads and write-backs dominate.
#include "avatars/record_file.h"
#include "common/settings_store.h"
#include "connection/field_length.h"
#include "connection/line_dispatcher.h"
#include "connection/presence_tags.h"
#include "common/settings_store.h"
#include "shell/chat_log_writer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QList>
#include <QTemporaryDir>

using namespace qo::connection;

namespace {

// The log window counts spans; nothing else is reached (MP3 requests find no folder).
struct CountingSink : qo::shell::ChatLogSink, qo::shell::ChatLogHost {
    void appendLogLine(const qo::shell::LogLine &line) override { spans += line.spans.size(); }
    void scrollLogToEnd() override {}
    qo::shell::ChatLogSink *logWindow() override { return this; }
    bool closing() const override { return false; }
    void debugCopy(const QByteArray &) override {}
    QList<qo::shell::FriendColour> friendColours() override { return {}; }
    QStringList mp3Folders() override { return {}; }
    void playSong(const QString &) override {}
    bool sendRoomSpeech(const QByteArray &) override { return false; }
    qsizetype spans = 0;
};

QByteArray frame(const QByteArray &sender, const char *tag, const QByteArray &payload)
{
    return "[SERVER]" + QByteArray(1, fieldLengthChar(int(sender.size()))) + sender + tag + payload;
}

struct Room {
    QTemporaryDir dir;
    SessionState session;
    CountingSink sink;
    qo::SettingsStore settings; // PlayMP3S on by default
    qo::shell::ChatLogWriter writer{settings, sink};
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    qo::SettingsStore store;
    LineDispatcher dispatcher{session, users, writer, store};
    std::unique_ptr<PresenceTags> tags;

    Room()
    {
        session.myName = "User0";
        users.myName = session.myName;
        PresenceHooks h;
        h.chat = &writer;
        h.users = &users;
        h.local = &local;
        h.room = &room;
        h.cacheFolder = dir.filePath("Cache");
        h.after = [](int, std::function<void()> fn) { fn(); };
        tags = std::make_unique<PresenceTags>(session, h);
        tags->install(dispatcher);
        QDir().mkpath(h.cacheFolder);
        for (int i = 0; i < kMaxRoomUsers; ++i)
            dispatcher.processServerLine(frame("User" + QByteArray::number(i), "[USERINROOM]", "1,id" + QByteArray::number(i)));
    }
};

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
    const QList<QByteArray> lines = mixedLines();
    for (auto _ : state) {
        for (const QByteArray &l : lines)
            room.dispatcher.processServerLine(l);
        for (int i = 0; i <= room.users.lastUserIndex(); ++i)
            room.users[i].balloonCount = 0; // the frame composition would have shown them
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    benchmark::DoNotOptimize(room.sink.spans);
}
BENCHMARK(dispatchMixed);

void avFramesCached(benchmark::State &state)
{
    Room room;
    QByteArray list = "N005";
    for (int k = 1; k <= 4; ++k) {
        const QByteArray id = "CACHED" + QByteArray::number(k);
        qo::avatars::PropRec p;
        p.setId(id);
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
