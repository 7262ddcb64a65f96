// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's steps into a fresh temporary folder each run: the two program copies, the
// favourites file, the readme, the manifest, the desktop file, the handler entry, the twelve
// default props with their AV macros, the chimes and the room picture. HOME and the XDG folders
// point into a temporary folder; xdg-mime is a stand-in that answers at once.
#include "tools/installer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qo::tools;

class QuietDesk : public SetupDesk {
public:
    QSize screenSize() const override { return {1920, 1080}; }
    BoxAnswer ask(BoxStyle, BoxButtons, const QString &) override { return BoxAnswer::No; }
    void open(const QUrl &) override {}
    bool start(const QString &, const QStringList &, const QString &, const QString &) override { return true; }
    bool moveToTrash(const QString &, QString *) override { return true; }
    void after(int, std::function<void()>) override {}
    void endProcess() override {}
};

class InstantXdgMime : public qo::platform::ProcessRunner {
public:
    int run(const QString &, const QStringList &) override { return 0; }
};

void BM_InstallIntoNewFolder(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qunsetenv("QO_HOME");
    QDir().mkpath(home.filePath(QStringLiteral("Desktop")));
    const QString program = home.filePath(QStringLiteral("setupqo"));
    QFile::copy(QCoreApplication::applicationFilePath(), program);
    QuietDesk desk;
    InstantXdgMime xdg;
    int run = 0;
    for (auto _ : state) {
        const QString folder = home.filePath(QStringLiteral("Qo %1").arg(++run));
        Installer installer(desk, xdg, program);
        if (!installer.install(folder, "Bench", {true, true, true, true, false, false}))
            state.SkipWithError("the installation failed");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstallIntoNewFolder)->Unit(benchmark::kMillisecond);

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
