// SPDX-License-Identifier: GPL-3.0-or-later
// RunRoomScript to its first handed-off call on an idle main thread: thread start, load (imports
// bound by index against the prebuilt bindings), the call's trip to the main thread.
#include "common/line_sender.h"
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
