// SPDX-License-Identifier: GPL-3.0-or-later
// A long server log into the administration window offscreen: 100,000 "[ADD TO LOG]" lines through
// the dispatcher and the list tags into ServerLog, then the event-loop turn that shows them (the
// view appends what arrived during a turn at once).
#include "app/window_list_sink.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/field_length.h"
#include "connection/line_dispatcher.h"
#include "connection/list_tags.h"
#include "connection/room_change.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "tools/ui/server_log_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

using namespace qo::connection;

namespace {

// One object stands in for the senders, chat log, script host, timers, view and media, so a single
// instance can fill several parameters of the context and the room change. The answers are
// constants and the other bodies are empty, which keeps the measured time to the dispatcher, the
// list tags and the log view.
struct Quiet final : qo::LineSender, qo::ChatLog, ScriptHost, qo::Timers, RoomView, RoomMedia {
    bool sendLine(QByteArrayView, QByteArrayView, QString * = nullptr) override { return true; }
    void addChatLine(QByteArrayView) override {}
    void runClientScript(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    bool runClientScriptFile(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override
    {
        return false;
    }
    void runRoomScript(int, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)>) override {}
    void clearNamedGlobals() override {}
    // The delay is ignored and the callback runs inside the caller's own stack frame. A callback
    // that arms itself again through here would recurse instead of waiting.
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
};

// Builds one server line with a sender of a single space. The length character is made for 1
// because the sender is one byte long; a longer sender would need the matching length. The tag
// follows the sender directly and the payload runs to the end of the line.
QByteArray frame(const char *tag, const QByteArray &payload)
{
    return "[SERVER]" + QByteArray(1, fieldLengthChar(1)) + " " + tag + payload;
}

// The locals are declared in order of dependence: the context is built from the objects above it,
// then the room change, the dispatcher and the tags from the context. They are destroyed in
// reverse, so what each was built from outlives it.
void BM_ServerLogLines(benchmark::State &state)
{
    QTemporaryDir dir;
    SessionState session;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    Quiet quiet;
    qo::SettingsStore settings;
    TickRequests tick;
    ClientContext ctx{session, users, local, room, quiet, quiet, quiet, settings, quiet, tick};
    RoomChange change{ctx, quiet, quiet};
    LineDispatcher dispatcher{ctx};
    QWidget window;
    window.setObjectName(QStringLiteral("SystemAdminForm"));
    // The window is the parent and deletes the view with itself, so there is no delete here.
    auto *log = new qo::tools::ui::ServerLogView(&window);
    struct NoReports final : qo::app::MissingListTargets {
        void reportMissing(const QByteArray &) override {}
    } missing;
    qo::app::WindowListSink sink(missing);
    sink.bind({&window});
    ListTags tags{ctx, sink, change, dir.filePath(QStringLiteral("modusers.dat"))};
    // The tags have to be installed before the first line is processed, or the dispatcher would
    // not know them.
    tags.install(dispatcher);

    const int lines = int(state.range(0));
    QList<QByteArray> framed;
    for (int i = 0; i < lines; ++i)
        framed << frame("[ADD TO LOG]", "12:00:0" + QByteArray::number(i % 10) + " User" + QByteArray::number(i) +
                                            " entered room 7 from 127.0.0." + QByteArray::number(i % 255));
    for (auto _ : state) {
        dispatcher.processServerLine(frame("[BEGIN LOG ]", "Server log"));
        for (const QByteArray &line : framed)
            dispatcher.processServerLine(line);
        dispatcher.processServerLine(frame("[END LOG   ]", {}));
        QCoreApplication::processEvents(); // the turn that shows them
        benchmark::DoNotOptimize(log->document()->blockCount());
    }
    // The rate counts log lines only, 100,000 per pass; the begin and end lines are left out.
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ServerLogLines)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
