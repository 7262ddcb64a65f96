// SPDX-License-Identifier: GPL-3.0-or-later
// The server directory's work after a download: parse 20,000 records, sort and collapse them,
// and filter them into the found list.
#include "tools/server_directory.h"

#include <benchmark/benchmark.h>

namespace {

// Each record is nine lines from "#" to "-". Record 3 gives "Server 3", "host3.example:4:8090",
// "3", "YES", the two addresses, "3" and "-". The remainders repeat values across records, so the
// sort meets equal keys in those fields.
QByteArray directoryText(int records)
{
    QByteArray text;
    for (int i = 0; i < records; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "#\nServer " + n + "\nhost" + n + ".example:" + QByteArray::number(1 + i % 60000) + ":8090\n"
            + QByteArray::number(i % 97) + "\n" + (i % 3 ? "no" : "YES") + "\nhttp://p/" + n + ".jpg\nhttp://d/" + n
            + ".txt\n" + QByteArray::number(i % 50) + "\n-\n";
    }
    return text;
}

void BM_DirectoryParseSortFilter(benchmark::State &state)
{
    const QByteArray text = directoryText(20000);
    qo::tools::DirFilter filter;
    filter.find = "SERVER 1";
    for (auto _ : state) {
        // The rows are new in each pass because sorting and collapsing change them in place;
        // reused rows would arrive already sorted.
        std::vector<qo::tools::DirRow> rows;
        int n = 0;
        QByteArray status;
        // The progress text is formatted inside the timed parse, so its cost is part of the
        // figure.
        qo::tools::parseDirectory(text, true, rows, n, [&status](int count) {
            status = "Status: Processing: " + QByteArray::number(count - 1) + " Servers.";
        });
        qo::tools::sortAndCollapse(rows);
        benchmark::DoNotOptimize(qo::tools::filterServers(rows, filter));
    }
}
BENCHMARK(BM_DirectoryParseSortFilter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
