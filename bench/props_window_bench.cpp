// SPDX-License-Identifier: GPL-3.0-or-later
// The props window over a generated set of 1,000 props (200 MB, built untimed): a page draw, an
// append, an exchange, an insert of three props and a delete at 0; and the importer's view render
// with each filter at sbScale 250, 333, 500 and 1000 for a 224 x 224 prop and a 1024 x 768
// picture, the clip render with every adjustment, and a tile group.
#include "avatars/av_importer.h"
#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "common/chat_log.h"
#include "common/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

using namespace qo;
using namespace qo::avatars;

namespace {

class NoChat : public ChatLog {
public:
    void addChatLine(QByteArrayView) override {}
};

// One large set shared by the page and file benches. The matrix is built from the file name,
// settings and chat, so these must be declared above it. Each bench that changes the file has to
// bring it back to 1,000 records, or the next one measures a different size.
struct BigSet {
    QTemporaryDir dir;
    QString file = QStringLiteral("big.vps");
    SettingsStore settings;
    NoChat chat;
    PropMatrix sets{file, settings, chat};
    BigSet()
    {
        // The matrix knows the set by a relative name, so the temporary folder must be the working
        // folder before open() is called. The change holds for the whole process.
        QDir::setCurrent(dir.path());
        QFile f(dir.filePath(file));
        f.open(QIODevice::WriteOnly);
        QByteArray rec(kPropRecSize, '\x40');
        for (int i = 0; i < 1000; ++i)
            f.write(rec);
        // Closing flushes the buffered records, so open() below finds the complete file.
        f.close();
        sets.open();
    }
    // The set is built on the first call and kept until the program ends. Benches call this before
    // their timed loop, which keeps the building out of the figures.
    static BigSet &get()
    {
        static BigSet s;
        return s;
    }
};

void PageDraw(benchmark::State &state)
{
    BigSet &s = BigSet::get();
    s.sets.top = 500;
    for (auto _ : state)
        s.sets.draw();
}
BENCHMARK(PageDraw)->Unit(benchmark::kMillisecond);

void AppendThenDelete(benchmark::State &state)
{
    BigSet &s = BigSet::get();
    PropSetFile set = s.sets.activeSet();
    const PropRec rec;
    for (auto _ : state) {
        set.append(rec);
        state.PauseTiming();
        // Cuts the appended record off again with the clock stopped, so each append meets a file
        // of exactly 1,000 records.
        QFile::resize(set.path(), qint64(1000) * kPropRecSize);
        state.ResumeTiming();
    }
}
BENCHMARK(AppendThenDelete)->Unit(benchmark::kMillisecond);

// Three records go in at 0 and three come out at 0; after each removal the next one has moved down
// to 0, so the index stays the same. The set ends each pass at its old length. The number of
// passes is fixed at two.
void ExchangeInsertThreeDeleteAtZero(benchmark::State &state)
{
    BigSet &s = BigSet::get();
    PropSetFile set = s.sets.activeSet();
    const std::vector<PropRec> three(3);
    for (auto _ : state) {
        set.exchange(10);
        set.insert(0, three);
        for (int i = 0; i < 3; ++i)
            set.remove(0);
    }
}
BENCHMARK(ExchangeInsertThreeDeleteAtZero)->Unit(benchmark::kMillisecond)->Iterations(2);

// The three arguments are picture size, filter and scale. Their product gives 2 x 7 x 4 = 56 runs.
void ImporterView(benchmark::State &state)
{
    const QSize size = state.range(0) ? QSize(1024, 768) : QSize(224, 224);
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgba(x & 255, y & 255, (x ^ y) & 255, 255));
    AvImporter imp;
    imp.setSource(picture);
    imp.filter = ScaleFilter(state.range(1));
    imp.scale = int(state.range(2));
    for (auto _ : state)
        imp.renderView();
}
BENCHMARK(ImporterView)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6}, {250, 333, 500, 1000}})
    ->Unit(benchmark::kMillisecond);

// The adjustments are set once, before the loop, so a pass times only the copy with all of them in
// force.
void ClipWithEveryAdjustment(benchmark::State &state)
{
    AvImporter imp;
    QImage picture(1024, 768, QImage::Format_ARGB32);
    picture.fill(qRgba(100, 150, 200, 255));
    imp.setSource(picture);
    imp.brightness = 150;
    imp.contrast = 70;
    imp.saturation = 60;
    imp.redAdjust = 140;
    imp.flipHorizontal = imp.flipVertical = true;
    for (auto _ : state)
        imp.copyImageOver(100, 100);
}
BENCHMARK(ClipWithEveryAdjustment)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
