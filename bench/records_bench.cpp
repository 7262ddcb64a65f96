// SPDX-License-Identifier: GPL-3.0-or-later
// Prop records per prop: read from a 100-prop set, record to ARGB32, ARGB32 to record, append to a
// second set. The set is built untimed in a temporary folder. "per_prop" is the time of one prop.
#include "avatars/prop_image.h"
#include "avatars/prop_set_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qo::avatars;

namespace {

constexpr int kProps = 100;

// The set file and its decoded forms: records[i] and images[i] both come from record i of the
// file. The folder is declared first because the source's path is taken from it, and it is removed
// last.
struct Fixture {
    QTemporaryDir dir;
    PropSetFile source{dir.filePath(QStringLiteral("bench.vps"))};
    std::vector<PropRec> records;
    std::vector<QImage> images;

    Fixture()
    {
        // The fixed seed gives the same bytes in each run, so figures from different runs compare
        // the same props.
        QRandomGenerator rng(42);
        QByteArray bytes(kPropRecSize, '\0');
        QByteArray all;
        for (int i = 0; i < kProps; ++i) {
            for (auto &c : bytes)
                c = static_cast<char>(rng.bounded(256));
            all += bytes;
        }
        QFile f(source.path());
        f.open(QIODevice::WriteOnly);
        f.write(all);
        // The data must be on disk before the source reads it back below.
        f.close();
        for (int i = 0; i < kProps; ++i) {
            records.push_back(*source.read(i));
            images.push_back(propToImage(records.back()));
        }
    }
};

// Built at the first call and shared from then on. Each bench calls it ahead of its loop, so the
// building is not timed.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The rate is props times iterations divided by the time, and the invert flag turns it into
// seconds per prop. With 100 props and 2 ms per iteration, 50,000 props per second becomes 20
// microseconds. An iteration must therefore handle exactly kProps props.
void perProp(benchmark::State &state)
{
    state.counters["per_prop"] =
        benchmark::Counter(kProps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadRecord(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state)
        for (int i = 0; i < kProps; ++i)
            benchmark::DoNotOptimize(f.source.read(i));
    perProp(state);
}

void BM_RecordToArgb32(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state)
        for (const auto &r : f.records)
            benchmark::DoNotOptimize(propToImage(r));
    perProp(state);
}

void BM_Argb32ToRecord(benchmark::State &state)
{
    auto &f = fixture();
    // One record is reused for all images, so constructing a new one is not part of the figure.
    PropRec rec;
    for (auto _ : state)
        for (const auto &img : f.images) {
            imageToProp(img, rec);
            benchmark::DoNotOptimize(rec.bytes().constData());
        }
    perProp(state);
}

void BM_AppendToSecondSet(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass left 100 records here. Removing the file with the clock stopped lets each
        // pass start from an empty set instead of an ever longer one.
        QFile::remove(f.dir.filePath(QStringLiteral("second.vps")));
        PropSetFile second(f.dir.filePath(QStringLiteral("second.vps")));
        state.ResumeTiming();
        for (const auto &r : f.records)
            second.append(r);
    }
    perProp(state);
}

// Takes each prop through the whole chain before the next one starts, where the benches above run
// one step over all props. Its per_prop figure is thus the cost of all four steps together. It
// uses a file of its own, so the append bench's file does not matter.
void BM_AllFourSteps(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.dir.filePath(QStringLiteral("total.vps")));
        PropSetFile second(f.dir.filePath(QStringLiteral("total.vps")));
        state.ResumeTiming();
        for (int i = 0; i < kProps; ++i) {
            PropRec rec = *f.source.read(i);
            const QImage img = propToImage(rec);
            imageToProp(img, rec);
            second.append(rec);
        }
    }
    perProp(state);
}

} // namespace

BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordToArgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argb32ToRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendToSecondSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllFourSteps)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
