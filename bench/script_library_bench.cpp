// SPDX-License-Identifier: GPL-3.0-or-later
// The own-AV, drawing and compile costs of the script library:
// (1) 50,176 SetAVPixel then GetAVPixel calls, each handed to an idle main thread: time per call
//     and the resident memory the run adds (one detach of the frame, no copy per pixel);
// (2) drawing on a 1014 x 694 background: DrawRectangle and ImageToImage over the whole picture,
//     a polygon, and a line towards a point near 2^31;
// (3) with the whole routine table, the compile (every declaration read) and load of a 10-line
//     client script, and the same from RunClientScript to its first hand-off (thread start and
//     the call's trip included).
// Prints figures, asserts nothing.
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "platform/clipboard.h"
#include "room/frame_composer.h"
#include "room/picture_drawing.h"
#include "room/room_pictures.h"
#include "scripting/engine/engine.h"
#include "scripting/routine_table.h"
#include "scripting/script_host.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>

namespace {

using namespace qo;

class QuittingSender final : public LineSender {
public:
    bool sendLine(QByteArrayView, QByteArrayView, QString *) override
    {
        ++lines;
        if (loop)
            loop->quit();
        return true;
    }
    std::atomic<int> lines{0};
    QEventLoop *loop = nullptr;
};

class NoChat final : public ChatLog {
public:
    void addChatLine(QByteArrayView) override {}
};

long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Host {
    Host()
    {
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        connection::prepareBlankAv(users.blankAv);
        users[0].av = users.blankAv; // shares its planes, as a worn prop does
        services->sender = &sender;
        services->users = &users;
        services->chat = &chat;
    }
    void compileRoom(const QByteArray &source)
    {
        host.startCompileRoomScript(source, {});
        host.waitIdle(10000);
    }
    // Runs the room script as a room event and waits for its SendData.
    void runRoom()
    {
        QEventLoop loop;
        sender.loop = &loop;
        host.runRoomScript(5, "Room", "me", {});
        loop.exec();
        sender.loop = nullptr;
        host.waitIdle(10000);
    }
    QuittingSender sender;
    NoChat chat;
    connection::RoomUsers users;
    std::shared_ptr<scripting::HostServices> services = std::make_shared<scripting::HostServices>();
    scripting::ScriptHost host{services};
};

void SetAndGetAvPixelThroughTheHandOff(benchmark::State &state)
{
    Host h;
    const QByteArray source = "var F, X, Y, R, G, B, A : Integer;\r\n"
                              "begin F := 1;\r\n"
                              "  for X := 0 to 223 do for Y := 0 to 223 do begin\r\n"
                              "    R := X; G := Y; B := 7; A := 255;\r\n"
                              "    SetAVPixel(F, X, Y, R, G, B, A); GetAVPixel(F, X, Y, R, G, B, A);\r\n"
                              "  end;\r\n"
                              "  SendData('done');\r\n"
                              "end.";
    h.compileRoom(source);
    // Two runs first: the frame's one detach from the blank AV and the script threads' allocator
    // arenas are paid once, not per call.
    h.runRoom();
    h.runRoom();
    const long before = residentBytes();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        h.runRoom();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_call"] = seconds * 1e6 / (double(state.iterations()) * 2 * 50176);
    state.counters["resident_growth_kb"] = double(residentBytes() - before) / 1024.0;
}
BENCHMARK(SetAndGetAvPixelThroughTheHandOff)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct Drawing {
    Drawing()
    {
        pictures.roomImage = QImage(room::kViewWidth, room::kViewHeight, QImage::Format_ARGB32);
        pictures.roomImage.fill(0xFF203040u);
    }
    connection::SessionState session;
    connection::RoomUsers users;
    connection::RoomLocalState local;
    connection::RoomRec room;
    QuittingSender sender;
    NoChat chat;
    std::shared_ptr<scripting::HostServices> services = std::make_shared<scripting::HostServices>();
    scripting::ScriptHost scripts{services};
    SettingsStore settings;
    EventLoopTimers timers;
    connection::TickRequests tick;
    connection::ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, timers, tick};
    room::RoomPictures pictures;
    platform::QtClipboard clipboard;
    room::PictureDrawing draw{ctx, pictures, clipboard};
};

void DrawRectangleOverTheBackground(benchmark::State &state)
{
    Drawing d;
    for (auto _ : state)
        d.draw.fillRectangle(0, 0, 0, 2147483647, 2147483647, {1, 2, 3, 4});
}
BENCHMARK(DrawRectangleOverTheBackground)->Unit(benchmark::kMillisecond);

void ImageToImageOverTheBackground(benchmark::State &state)
{
    Drawing d;
    for (auto _ : state)
        d.draw.imageToImage(0, 0, 0, 0, 0, 0, room::kViewWidth, room::kViewHeight);
}
BENCHMARK(ImageToImageOverTheBackground)->Unit(benchmark::kMillisecond);

void PolygonAcrossTheBackground(benchmark::State &state)
{
    Drawing d;
    const std::vector<std::pair<std::int64_t, std::int64_t>> star{
        {500, 10}, {620, 680}, {10, 250}, {1000, 250}, {380, 680}, {-2147483647, 300}, {2147483647, 400}};
    for (auto _ : state)
        d.draw.drawPolygon(0, QPoint(500, 10), star, {9, 9, 9, 9});
}
BENCHMARK(PolygonAcrossTheBackground)->Unit(benchmark::kMillisecond);

void LineTowardsTwoToTheThirtyOne(benchmark::State &state)
{
    Drawing d;
    for (auto _ : state)
        d.draw.drawLine(0, 0, 0, 2147483647, 2147483000, {5, 5, 5, 5});
}
BENCHMARK(LineTowardsTwoToTheThirtyOne)->Unit(benchmark::kMillisecond);

const QByteArray kTenLines = "var I, N : Integer;\r\n"
                            "    S : String;\r\n"
                            "begin\r\n"
                            "  N := 0;\r\n"
                            "  for I := 1 to 3 do\r\n"
                            "    N := N + I;\r\n"
                            "  S := IntToStr(N);\r\n"
                            "  SetTalk(N, N);\r\n"
                            "  SendTextToLog(S);\r\n"
                            "end.";

// The compile reads every declaration of both lists, as the host's unit callback gives them; the
// load binds list 1 by name.
void ClientScriptCompileAndLoad(benchmark::State &state)
{
    std::vector<std::string> declarations;
    script::Bindings bindings;
    for (const scripting::RoutineRow &row : scripting::routineTable()) {
        declarations.emplace_back(row.declaration);
        if (row.list == scripting::Library::List1)
            bindings.add(scripting::parseDeclaration(row.declaration)->name, [](script::HostCall &) {});
    }
    for (auto _ : state) {
        script::Compiler compiler;
        compiler.setUnitCallback([&](script::Compiler &c, const std::string &) {
            for (const std::string &d : declarations)
                c.addDeclaration(d);
            return true;
        });
        if (!compiler.compile(kTenLines.toStdString()))
            state.SkipWithError("compile failed");
        script::Run run(compiler.program(), bindings, {});
        benchmark::DoNotOptimize(run.loaded());
    }
    state.counters["rows"] = double(scripting::routineTable().size());
}
BENCHMARK(ClientScriptCompileAndLoad)->Unit(benchmark::kMicrosecond);

void ClientScriptToItsFirstHandOff(benchmark::State &state)
{
    Host h;
    const QByteArray source = kTenLines;
    QEventLoop loop;
    h.sender.loop = &loop;
    for (auto _ : state) {
        h.host.runClientScript(source, {}, {}, {});
        loop.exec();
    }
    h.sender.loop = nullptr;
    h.host.waitIdle(10000);
}
BENCHMARK(ClientScriptToItsFirstHandOff)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
