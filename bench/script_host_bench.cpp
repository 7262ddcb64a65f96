// SPDX-License-Identifier: GPL-3.0-or-later
// RunRoomScript to its first handed-off call on an idle main thread: thread start, load (imports
// bound by index against the prebuilt bindings), the call's trip to the main thread; and the rate
// of handed-off library calls in one run.
#include "common/line_sender.h"
#include "connection/room_record.h"
#include "scripting/script_host.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

class CountingSender final : public qo::LineSender {
public:
    bool sendLine(QByteArrayView, QByteArrayView, QString *) override
    {
        ++lines;
        if (loop)
            loop->quit();
        return true;
    }
    std::atomic<int> lines{0};
    QEventLoop *loop = nullptr; // the idle main thread, woken by the handed-off call
};

void RunRoomScriptToFirstHandOff(benchmark::State &state)
{
    CountingSender sender;
    auto services = std::make_shared<qo::scripting::HostServices>();
    services->sender = &sender;
    qo::scripting::ScriptHost host(services);
    host.startCompileRoomScript("begin SendData('x'); end.", {});
    host.waitIdle(10000);
    QEventLoop loop;
    sender.loop = &loop;
    for (auto _ : state) {
        host.runRoomScript(5, "Room", "me", {});
        loop.exec();
    }
    sender.loop = nullptr;
    host.waitIdle(10000);
}
BENCHMARK(RunRoomScriptToFirstHandOff)->Unit(benchmark::kMicrosecond);

// A room script making 10,000 SpotHasWhatState calls, one hand-off each, on an idle main loop:
// the calls per second of the whole run, thread start and load included.
void SpotHasWhatStateHandOffs(benchmark::State &state)
{
    constexpr int kCalls = 10000;
    CountingSender sender;
    qo::connection::RoomRec room;
    room.setSpotByte(3, qo::connection::SpotByte::State, 1);
    auto services = std::make_shared<qo::scripting::HostServices>();
    services->sender = &sender;
    services->currentRoom = &room;
    qo::scripting::ScriptHost host(services);
    host.startCompileRoomScript("var I, S : Integer; begin S := 0; for I := 1 to 10000 do S := S + SpotHasWhatState(3);"
                                " SendData(IntToStr(S)); end.",
                                {});
    host.waitIdle(10000);
    QEventLoop loop;
    sender.loop = &loop;
    for (auto _ : state) {
        host.runRoomScript(4, "1", "me", {});
        loop.exec();
    }
    sender.loop = nullptr;
    host.waitIdle(10000);
    state.counters["calls/s"] =
        benchmark::Counter(double(kCalls) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SpotHasWhatStateHandOffs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
