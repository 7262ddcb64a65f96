// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's MP3 list: rows built from 100,000 file names (title case, clean name) and
// sorted, a search over them, and a listing of 20,000 files in 500 folders.
#include "tools/sound_lists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times the MP3 list in three benchmarks over made-up file names: building and sorting rows,
// searching rows that are already sorted, and listing files from a temporary folder tree. The name
// generator feeds the first two, and the setup that is not being measured stays outside the timed
// loops. The leading number is (i * 7919) % 100000, so i = 1, 2, 13 give 7919, 15838, 2947: the
// names arrive out of order and give the sort real work.
QStringList names(int n)
{
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1 - artist %2 - song number %3.mp3").arg((i * 7919) % 100000).arg(i % 97).arg(i);
    return out;
}

void BuildAndSortRows(benchmark::State &state)
{
    const QStringList files = names(100000);
    for (auto _ : state) {
        // A fresh list per iteration, so the sort starts from unsorted rows each time.
        QList<qo::tools::Mp3Row> rows;
        rows.reserve(files.size());
        for (const QString &f : files)
            rows.append(qo::tools::mp3Row(QStringLiteral("/music"), f));
        qo::tools::sortMp3Rows(rows);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BuildAndSortRows)->Unit(benchmark::kMillisecond);

void SearchRows(benchmark::State &state)
{
    QList<qo::tools::Mp3Row> rows;
    for (const QString &f : names(100000))
        rows.append(qo::tools::mp3Row(QStringLiteral("/music"), f));
    qo::tools::sortMp3Rows(rows);
    // Of the 100,000 names, 1,031 contain "artist 42": those where i % 97 is 42.
    for (auto _ : state)
        benchmark::DoNotOptimize(qo::tools::searchMp3Rows(rows, "artist 42"));
}
BENCHMARK(SearchRows)->Unit(benchmark::kMillisecond);

void ScanFolders(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList folders;
    for (int f = 0; f < 500; ++f) {
        const QString folder = dir.filePath(QStringLiteral("d%1").arg(f));
        QDir().mkpath(folder);
        folders << folder;
        for (int i = 0; i < 40; ++i) {
            // Of 40 files per folder, 14 end in mp3, 13 in WAV and 13 in txt, so the tree holds
            // 7,000, 6,500 and 6,500 of them.
            QFile file(folder + QStringLiteral("/track %1.%2").arg(i).arg(i % 3 == 0 ? "mp3" : i % 3 == 1 ? "WAV" : "txt"));
            file.open(QIODevice::WriteOnly);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qo::tools::listMp3Files(folders));
}
BENCHMARK(ScanFolders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
